#!/usr/bin/env bash
# Converts a folder of 2,000 small files with yorl-convert --jobs 1 and with the dialog's batch
# (bench/dialog_batch.cpp, the dialog's engine, worker thread and 100 ms ticks) and prints both
# times and their ratio (target: the dialog's batch takes at most 1.3 x the tool's time).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
tool="$build/src/cli/yorl-convert"
dialog="$build/bench/dialog_batch"
for program in "$tool" "$dialog"; do
  [ -x "$program" ] || { echo "dialog_batch: $program is not built"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
samples=("$root"/examples/*.kol "$root"/examples/*.kos "$root"/examples/*.map "$root"/examples/*.scn)
n=0
while [ $n -lt 2000 ]; do
  for s in "${samples[@]}"; do
    ext="${s##*.}"
    cp "$s" "$work/file$(printf %05d $n).$ext"
    n=$((n + 1))
    [ $n -ge 2000 ] && break
  done
done

run_once() {  # command... -> seconds
  local start end
  find "$work" -name '*_YORL*' -delete
  sync
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

# The fastest of seven runs each, taking turns, as bench/cli_jobs.sh does.
run_once "$tool" --quiet --jobs 1 "$work" >/dev/null
t1="" t2=""
for _ in 1 2 3 4 5 6 7; do
  a=$(run_once "$tool" --quiet --jobs 1 "$work")
  b=$(run_once "$dialog" "$work")
  t1=$(awk -v a="$a" -v b="${t1:-$a}" 'BEGIN { print (a < b ? a : b) }')
  t2=$(awk -v a="$b" -v b="${t2:-$b}" 'BEGIN { print (a < b ? a : b) }')
done
# The dialog's batch converted every file.
"$dialog" "$work" | grep -q '^2000 converted, 0 converted with warnings repaired, 0 failed' ||
  { echo "dialog_batch: the dialog's batch did not convert all 2000 files"; exit 1; }
awk -v t1="$t1" -v t2="$t2" 'BEGIN {
  r = t2 / t1
  printf "dialog_batch: 2000 files, yorl-convert --jobs 1: %.3f s, dialog batch: %.3f s\n", t1, t2
  printf "ratio dialog vs tool: %.2f (limit 1.30) %s\n", r, (r <= 1.3 ? "ok" : "OVER")
}'
