#!/usr/bin/env bash
# manual_page.sh PAGE [TOOL]: the manual page renders at 80 columns without a warning; given TOOL,
# its OPTIONS section lists the options that `TOOL --help` lists, no more and no fewer (the
# options alone: the rest of either text may change on its own).
set -euo pipefail
page=$1
tool=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

if ! MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/warnings" ||
    [ -s "$work/warnings" ]; then
    cat "$work/warnings" >&2
    echo "$page: man --warnings complains" >&2
    exit 1
fi

[ -n "$tool" ] || exit 0

# The option names at the start of each listed line, "-j, --jobs N" or "-j,--jobs N": one a line.
option_names() {
    sed 's/.\x08//g' | awk '
        /^[ \t]+-/ {
            rest = $0
            sub(/^[ \t]+/, "", rest)
            while (match(rest, /^(--[A-Za-z0-9][A-Za-z0-9-]*|-[A-Za-z0-9])/)) {
                print substr(rest, 1, RLENGTH)
                rest = substr(rest, RLENGTH + 1)
                if (!sub(/^, ?/, "", rest) || substr(rest, 1, 1) != "-") break
            }
        }' | sort -u
}

# The page's options: its OPTIONS section, up to the next heading.
awk '/^[A-Z]/ { in_options = ($0 == "OPTIONS") ; next } in_options' "$work/page.txt" |
    option_names >"$work/page-options"
# The tool's: the lines of its --help that begin with an option, wherever they stand.
"$tool" --help | option_names >"$work/help-options"

if [ ! -s "$work/help-options" ] || [ ! -s "$work/page-options" ]; then
    echo "no options found (help: $(wc -l <"$work/help-options"), page: $(wc -l <"$work/page-options"))" >&2
    exit 1
fi
if ! diff -u --label "$tool --help" --label "$page OPTIONS" "$work/help-options" "$work/page-options" >&2; then
    echo "the manual page's options differ from --help's" >&2
    exit 1
fi
