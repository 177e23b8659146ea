#!/usr/bin/env bash
# package.sh BUILD OUT EXAMPLES TOOL: builds the Debian package from the build folder BUILD into
# OUT (where the lintian test finds it), checks its name, control fields and files, that
# `cmake --install` puts the same files in place, and installs it into a temporary root with
# dpkg -x: the installed tool tells its version and converts copies of the examples into the same
# documents as the build's own TOOL.
set -euo pipefail
build=$1
out=$2
examples=$3
tool=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

fail() {
    echo "$*" >&2
    exit 1
}

rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    fail "cpack failed"
fi
version=$("$tool" --version | sed -n 's/^yorl-convert //p')
[ -n "$version" ] || fail "$tool --version tells no version"
deb=$out/yorl-converter_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; cpack wrote: $(ls "$out")"

# The control fields; the dependencies are the programs' libraries, found by dpkg-shlibdeps.
# (zlib comes in through libpng, which writes the pictures.)
[ "$(dpkg-deb -f "$deb" Package)" = yorl-converter ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for library in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libmimalloc2.0 libstdc++6 libpng16-16; do
    grep -Fxq "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done

# The files, as the package and `cmake --install` put them.
expected=$work/expected
cat >"$expected" <<'FILES'
/usr/bin/yorl-convert
/usr/bin/yorl-converter
/usr/share/applications/yorl-converter.desktop
/usr/share/doc/yorl-converter/README.md
/usr/share/doc/yorl-converter/changelog.Debian.gz
/usr/share/doc/yorl-converter/copyright
/usr/share/doc/yorl-converter/docs/conquest.png
/usr/share/doc/yorl-converter/docs/continent.png
/usr/share/doc/yorl-converter/docs/development.md
/usr/share/doc/yorl-converter/docs/dialog-windows.png
/usr/share/doc/yorl-converter/docs/dialog.png
/usr/share/doc/yorl-converter/docs/guarantees.md
/usr/share/doc/yorl-converter/docs/invasion.png
/usr/share/doc/yorl-converter/docs/island.png
/usr/share/doc/yorl-converter/docs/map-window.png
/usr/share/doc/yorl-converter/docs/users-guide.md
/usr/share/doc/yorl-converter/docs/web-edition-phone.png
/usr/share/doc/yorl-converter/docs/web-edition.md
/usr/share/doc/yorl-converter/docs/web-edition.png
/usr/share/icons/hicolor/128x128/apps/yorl-converter.png
/usr/share/icons/hicolor/16x16/apps/yorl-converter.png
/usr/share/icons/hicolor/256x256/apps/yorl-converter.png
/usr/share/icons/hicolor/32x32/apps/yorl-converter.png
/usr/share/icons/hicolor/48x48/apps/yorl-converter.png
/usr/share/icons/hicolor/64x64/apps/yorl-converter.png
/usr/share/man/man1/yorl-convert.1.gz
/usr/share/man/man1/yorl-converter.1.gz
/usr/share/mime/packages/yorl-converter.xml
FILES
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's#^\./#/#' | sort >"$work/packaged"
diff -u --label expected --label "$deb" "$expected" "$work/packaged" >&2 || fail "the package holds other files"
cmake --install "$build" --prefix "$work/prefix/usr" >/dev/null
(cd "$work/prefix" && find . ! -type d | sed 's#^\./#/#' | sort) >"$work/installed"
diff -u --label "$deb" --label "cmake --install" "$work/packaged" "$work/installed" >&2 ||
    fail "cmake --install installs other files than the package"

# Installed into a root of its own.
root=$work/root
dpkg -x "$deb" "$root"
for program in yorl-convert yorl-converter; do
    if ldd "$root/usr/bin/$program" | grep 'not found' >&2; then fail "$program: a library is missing"; fi
done
[ "$("$root/usr/bin/yorl-convert" --version)" = "yorl-convert $version" ] ||
    fail "the installed tool tells: $("$root/usr/bin/yorl-convert" --version)"
# The desktop entry starts an installed program and names an installed icon.
entry=$root/usr/share/applications/yorl-converter.desktop
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
if [ -z "$exec_program" ] || [ ! -x "$root/usr/bin/$exec_program" ]; then
    fail "Exec=$exec_program is not installed"
fi
icon=$(sed -n 's/^Icon=//p' "$entry")
if [ -z "$icon" ] || [ ! -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ]; then
    fail "Icon=$icon is not installed"
fi
for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/yorl-converter.png
    file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
done
for page in yorl-convert.1 yorl-converter.1; do
    zcat "$root/usr/share/man/man1/$page.gz" | cmp - "$(dirname "$0")/../$page" ||
        fail "the packaged manual page $page is not the source's"
done

mkdir "$work/installed-run" "$work/build-run"
cp "$examples"/*.kol "$examples"/*.kos "$examples"/*.map "$examples"/*.scn "$work/installed-run/"
cp "$examples"/*.kol "$examples"/*.kos "$examples"/*.map "$examples"/*.scn "$work/build-run/"
(cd "$work/installed-run" && "$root/usr/bin/yorl-convert" --jobs 1 ./* >../installed-report)
(cd "$work/build-run" && "$tool" --jobs 1 ./* >../build-report)
[ -s "$work/installed-run/island_YORL" ] || fail "the installed tool wrote no island_YORL"
diff -r "$work/build-run" "$work/installed-run" >&2 || fail "the installed tool writes other documents"
cmp "$work/build-report" "$work/installed-report" || fail "the installed tool writes other reports"
