#!/usr/bin/env bash
# mime_types.sh XML EXAMPLES DESKTOP: the MIME type definitions follow the format's document type
# (the one the system's own definitions, freedesktop.org.xml, carry), the shared MIME database
# takes them without a complaint, the desktop entry DESKTOP opens the types they define, and merged with the system's own definitions (as an installed
# package has them) they name the examples' kinds, claim a .map or .scn file only by its content
# and leave other programs' files of those extensions alone.
set -euo pipefail
xml=$1
examples=$2
desktop=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The document type declared inside the system's definitions, as a file of its own.
sed -n '/^<!DOCTYPE mime-info \[/,/^\]>/{/^<!DOCTYPE/d;/^\]>/d;p}' \
    /usr/share/mime/packages/freedesktop.org.xml >"$work/mime-info.dtd"
grep -q '<!ELEMENT mime-type ' "$work/mime-info.dtd" ||
    { echo "no document type in /usr/share/mime/packages/freedesktop.org.xml" >&2; exit 1; }
xmllint --noout --dtdvalid "$work/mime-info.dtd" "$xml"

mkdir -p "$work/own/mime/packages" "$work/all/mime/packages"
cp "$xml" "$work/own/mime/packages/"
if ! update-mime-database "$work/own/mime" >"$work/log" 2>&1 || grep -qi 'warn\|error\|invalid' "$work/log"; then
    cat "$work/log" >&2
    echo "update-mime-database does not take $xml" >&2
    exit 1
fi

# The types the desktop entry opens are the ones defined, each once.
defined=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$xml" | sort)
opened=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
if [ -z "$defined" ] || [ "$defined" != "$opened" ]; then
    echo "$desktop opens other types than $xml defines:" >&2
    diff <(echo "$defined") <(echo "$opened") >&2 || true
    exit 1
fi

cp /usr/share/mime/packages/*.xml "$xml" "$work/all/mime/packages/"
update-mime-database "$work/all/mime" >/dev/null 2>&1

files=$work/files
mkdir "$files"
cp "$examples"/island.kol "$examples"/conquest.kos "$examples"/continent.map "$examples"/invasion.scn "$files/"
cp "$examples/continent.map" "$files/renamed-map.bin"
cp "$examples/invasion.scn" "$files/renamed-scenario.dat"
cp "$examples/invasion.scn" "$files/INVASION.SCN"
printf 'layer 1\nroad 10,20\n' >"$files/tiles.map"
printf '[gd_scene load_steps=2 format=3]\n' >"$files/level.scn"
printf 'notes of a level\n' >"$files/notes.scn"

# Two ways of being installed: into the system's database beside its own definitions (the Debian
# package), and into a database of their own that the desktop reads before the system's (an
# installation under ~/.local, XDG_DATA_HOME); a .scn file is a VARN scenario by its first bytes
# in both.
failures=0
for setup in "package:$work/none:$work/all" "home:$work/own:/usr/share"; do
    IFS=: read -r how data_home data_dirs <<<"$setup"
    while read -r name expected; do
        actual=$(XDG_DATA_HOME="$data_home" XDG_DATA_DIRS="$data_dirs" \
            gio info -a standard::content-type "$files/$name" | sed -n 's/^ *standard::content-type: //p')
        if [ "$actual" != "$expected" ]; then
            echo "$how: $name: $actual, expected $expected" >&2
            failures=$((failures + 1))
        fi
    done <<'CASES'
island.kol application/x-kolt-map
conquest.kos application/x-kolt-scenario
continent.map application/x-varn-map
invasion.scn application/x-varn-scenario
INVASION.SCN application/x-varn-scenario
renamed-map.bin application/x-varn-map
renamed-scenario.dat application/x-varn-scenario
tiles.map text/plain
level.scn application/x-godot-scene
notes.scn application/x-godot-scene
CASES
done
[ "$failures" -eq 0 ]
