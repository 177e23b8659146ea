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

. "$root/bench/small_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_small_files "$work"

# The fastest of seven runs each, taking turns, as bench/cli_jobs.sh does.
run_once "$tool" --quiet --jobs 1 "$work" >/dev/null
t1="" t2=""
for _ in 1 2 3 4 5 6 7; do
  t1=$(faster_of "$t1" "$(run_once "$tool" --quiet --jobs 1 "$work")")
  t2=$(faster_of "$t2" "$(run_once "$dialog" "$work")")
done
# The dialog's batch converted every file.
"$dialog" "$work" | grep -q '^2000 converted, 0 converted with warnings repaired, 0 failed' ||
  { echo "dialog_batch: the dialog's batch did not convert all 2000 files"; exit 1; }
awk -v t1="$t1" -v t2="$t2" 'BEGIN {
  r = t2 / t1
  printf "dialog_batch: 2000 files, yorl-convert --jobs 1: %.3f s, dialog batch: %.3f s\n", t1, t2
  printf "ratio dialog vs tool: %.2f (limit 1.30) %s\n", r, (r <= 1.3 ? "ok" : "OVER")
}'
