#!/usr/bin/env bash
# lintian.sh DIR: lintian finds no error in the package that the test package.deb built in DIR.
# Its warnings and notes are printed for the log.
set -euo pipefail
debs=("$1"/yorl-converter_*.deb)
[ -f "${debs[0]}" ] || { echo "no package in $1" >&2; exit 1; }
lintian --fail-on error --display-info "${debs[@]}"
