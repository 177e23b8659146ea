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

run() {  # jobs -> seconds
  local start end
  start=$(date +%s.%N)
  "$tool" --quiet --jobs "$1" "$work" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

run 1 >/dev/null  # warm the page cache
t1=$(run 1)
t2=$(run 2)
awk -v t1="$t1" -v t2="$t2" 'BEGIN {
  r = t2 / t1
  printf "cli_jobs: 2000 files, --jobs 1: %.3f s, --jobs 2: %.3f s\n", t1, t2
  printf "ratio jobs 2 vs jobs 1: %.2f (limit 0.60) %s\n", r, (r <= 0.6 ? "ok" : "OVER")
}'
