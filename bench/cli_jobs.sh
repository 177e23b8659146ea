#!/usr/bin/env bash
# Converts 2,000 small files with yorl-convert --jobs 1 and --jobs 2 and prints both times and
# their ratio (target: --jobs 2 takes at most 0.6 x the time of --jobs 1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="$root/build/release/src/cli/yorl-convert"
[ -x "$tool" ] || { echo "cli_jobs: $tool is not built"; exit 1; }

. "$root/bench/small_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_small_files "$work"

# The fastest of seven runs each, the two settings taking turns, so that a moment of other load
# on the machine, or the file system catching up on earlier work, does not count against either.
run_once "$tool" --quiet --jobs 1 "$work" >/dev/null  # warm the page cache
t1="" t2=""
for _ in 1 2 3 4 5 6 7; do
  t1=$(faster_of "$t1" "$(run_once "$tool" --quiet --jobs 1 "$work")")
  t2=$(faster_of "$t2" "$(run_once "$tool" --quiet --jobs 2 "$work")")
done
awk -v t1="$t1" -v t2="$t2" 'BEGIN {
  r = t2 / t1
  printf "cli_jobs: 2000 files, --jobs 1: %.3f s, --jobs 2: %.3f s\n", t1, t2
  printf "ratio jobs 2 vs jobs 1: %.2f (limit 0.60) %s\n", r, (r <= 0.6 ? "ok" : "OVER")
}'
