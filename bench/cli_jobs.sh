#!/usr/bin/env bash
# Converts 2,000 small files with yorl-convert --jobs 1 and --jobs 2 and prints both times and
# their ratio (target: --jobs 2 takes at most 0.6 x the time of --jobs 1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="$root/build/release/src/cli/yorl-convert"
[ -x "$tool" ] || { echo "cli_jobs: $tool is not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
samples=("$root"/examples/*.kol "$root"/examples/*.kos "$root"/examples/*.map "$root"/examples/*.scn)
n=0
while [ $n -lt 2000 ]; do
  for s in "${samples[@]}"; do
    [ -f "$s" ] || continue
    ext="${s##*.}"
    cp "$s" "$work/file$(printf %05d $n).$ext"
    n=$((n + 1))
    [ $n -ge 2000 ] && break
  done
done

# One timed conversion of the folder as a user first converts it: the outputs of the previous run
# are removed first (replacing existing outputs adds the file system's own flush on rename).
run_once() {  # jobs -> seconds
  local start end
  find "$work" -name '*_YORL*' -delete
  sync  # the removals reach the disk now, not in the middle of the timed run
  # The shell's own clock: starting a clock program would add its start-up to the time.
  start=$EPOCHREALTIME
  "$tool" --quiet --jobs "$1" "$work" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

# The fastest of seven runs each, the two settings taking turns, so that a moment of other load
# on the machine, or the file system catching up on earlier work, does not count against either.
run_once 1 >/dev/null  # warm the page cache
t1="" t2=""
for _ in 1 2 3 4 5 6 7; do
  a=$(run_once 1)
  b=$(run_once 2)
  t1=$(awk -v a="$a" -v b="${t1:-$a}" 'BEGIN { print (a < b ? a : b) }')
  t2=$(awk -v a="$b" -v b="${t2:-$b}" 'BEGIN { print (a < b ? a : b) }')
done
awk -v t1="$t1" -v t2="$t2" 'BEGIN {
  r = t2 / t1
  printf "cli_jobs: 2000 files, --jobs 1: %.3f s, --jobs 2: %.3f s\n", t1, t2
  printf "ratio jobs 2 vs jobs 1: %.2f (limit 0.60) %s\n", r, (r <= 0.6 ? "ok" : "OVER")
}'
