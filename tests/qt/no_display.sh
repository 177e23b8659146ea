#!/usr/bin/env bash
# no_display.sh PROGRAM: the dialog started where the toolkit would look for a display that the
# environment does not name, or cannot reach the X display named, prints one line saying so and
# naming the command-line tool, and exits 1 (not the toolkit's abort); given a platform that
# needs no display, it starts; --help and --version need none.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ulimit -c 0

tail="; yorl-convert converts on the command line"
neither="yorl-converter: no display to open the dialog on (neither DISPLAY nor WAYLAND_DISPLAY is set)$tail"
no_x="yorl-converter: no display to open the dialog on (DISPLAY is not set)$tail"

failures=0
# Each case: the environment's settings (NAME=VALUE, or -u NAME), |, the dialog's arguments, |,
# the expected standard error line.
check() {
    local settings=() arguments=() expected
    while [ "$1" != "|" ]; do settings+=("$1"); shift; done
    shift
    while [ "$1" != "|" ]; do arguments+=("$1"); shift; done
    expected=$2
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${settings[@]}" \
        timeout 20 "$program" "${arguments[@]}" >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" -ne 1 ] || [ "$(cat "$work/err")" != "$expected" ] || [ -s "$work/out" ]; then
        echo "FAILED: ${settings[*]} $program ${arguments[*]}: exit $status" >&2
        echo "  expected on standard error: $expected" >&2
        sed 's/^/  got: /' "$work/err" >&2
        failures=$((failures + 1))
    fi
}

check                                  "|"                      "|" "$neither"
check QT_QPA_PLATFORM=                 "|"                      "|" "$neither"
check QT_QPA_PLATFORM=xcb              "|"                      "|" "$no_x"
check QT_QPA_PLATFORM=xcb:nograb       "|"                      "|" "$no_x"
check QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-9 "|"         "|" "$no_x"
check QT_QPA_PLATFORM=offscreen        "|" -platform xcb        "|" "$no_x"
check QT_QPA_PLATFORM=offscreen        "|" --platform xcb a.kol "|" "$no_x"
check                                  "|" a.kol maps/          "|" "$neither"

# A display that is named but where no X server listens.
unused=:4711
[ ! -e "/tmp/.X11-unix/X${unused#:}" ] || { echo "display $unused is in use here" >&2; exit 1; }
unreachable="yorl-converter: cannot connect to the display $unused$tail"
check DISPLAY=$unused                  "|"                      "|" "$unreachable"
check QT_QPA_PLATFORM=xcb DISPLAY=$unused "|" a.kol             "|" "$unreachable"
check QT_QPA_PLATFORM=xcb              "|" -display $unused     "|" "$unreachable"
check DISPLAY=:0                       "|" --display $unused    "|" "$unreachable"

# A platform that does not exist is the toolkit's own failure, not a missing display.
# (The braces keep the shell's note of the abort out of the test's output.)
status=0
{ env -u WAYLAND_DISPLAY DISPLAY=$unused QT_QPA_PLATFORM=no-such-platform \
    timeout 20 "$program" >"$work/out" 2>"$work/err" </dev/null; } 2>/dev/null || status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || grep -q "yorl-convert converts" "$work/err"; then
    echo "FAILED: an unknown platform was taken for a missing display (exit $status)" >&2
    sed 's/^/  got: /' "$work/err" >&2
    failures=$((failures + 1))
fi

# --help and --version answer on standard output, with or without a display, and exit 0; after
# the toolkit's own arguments too. "--" first makes the arguments after it files.
answer() {
    local expected=$1
    shift
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" -ne 0 ] || ! grep -q -- "$expected" "$work/out" || grep -q "display" "$work/err"; then
        echo "FAILED: $*: exit $status, expected a line with: $expected" >&2
        sed 's/^/  got: /' "$work/out" "$work/err" >&2
        failures=$((failures + 1))
    fi
}
answer "^Usage: yorl-converter \[--\] \[FILE|FOLDER\]\.\.\.$" timeout 20 "$program" --help
answer "^Usage: yorl-converter " timeout 20 "$program" -h a.kol
answer "^yorl-converter [0-9]*\.[0-9]*\.[0-9]*$" timeout 20 "$program" --version
answer "^Usage: yorl-converter " QT_QPA_PLATFORM=offscreen timeout 20 "$program" -platform offscreen --help
check                                  "|" -- --help            "|" "$neither"

# A platform that needs no display: the dialog starts and is still open after a few seconds.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    timeout 3 "$program" >"$work/out" 2>"$work/err" </dev/null || status=$?
if [ "$status" -ne 124 ] || grep -q "no display" "$work/err"; then
    echo "FAILED: on the offscreen platform the dialog did not stay open (exit $status)" >&2
    sed 's/^/  got: /' "$work/err" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
