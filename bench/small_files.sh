# shellcheck shell=bash
# Sourced by the bench scripts that time a folder of small files (not run on its own).
#
# make_small_files DIR: fills DIR with 2,000 copies of the bundled examples, file00000.kol on.
# run_once COMMAND...: one timed run of COMMAND in seconds, as a user first converts the folder
#   $work: the documents of the previous run are removed first (replacing existing documents adds
#   the file system's own flush on rename), and the removals are flushed before the clock starts.
# faster_of OLD NEW: the smaller of two times (OLD empty for the first).

make_small_files() {
  local dir=$1 n=0 s
  local samples=("$root"/examples/*.kol "$root"/examples/*.kos "$root"/examples/*.map
    "$root"/examples/*.scn)
  while [ $n -lt 2000 ]; do
    for s in "${samples[@]}"; do
      [ -f "$s" ] || continue
      cp "$s" "$dir/file$(printf %05d $n).${s##*.}"
      n=$((n + 1))
      [ $n -ge 2000 ] && break
    done
  done
}

run_once() {
  local start end
  # shellcheck disable=SC2154 # work: the folder the caller made
  find "$work" -name '*_YORL*' -delete
  sync
  # The shell's own clock: starting a clock program would add its start-up to the time.
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

faster_of() {
  awk -v a="$2" -v b="${1:-$2}" 'BEGIN { print (a < b ? a : b) }'
}
