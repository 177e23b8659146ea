# The stages of scripts/test, sourced by it: each stage's command runs with its output in
# $logs/STAGE.log, and the stage prints one line with its result and time. A stage that runs for
# long shows it is working: where standard output is a terminal, one line that updates every
# second; elsewhere (CI logs) a line every $progress_seconds (30 by default; the environment's
# YORL_PROGRESS_SECONDS) with its time so far and the count the log shows last, a build's
# [n/N] or ctest's n/N tests.
#
# Needs: logs (the folder of the logs). Keeps: passed, failed (the counts of the summary),
# failed_stages and stage_failed (the stages that failed).
# shellcheck shell=bash

: "${logs:?the folder of the logs is not set}"

passed=0
failed=0
failed_stages=()
declare -A stage_failed
progress_seconds=${YORL_PROGRESS_SECONDS:-30}

stage_progress() {  # log: the count the log shows last, " [n/N]" or " [n/N tests]", or nothing
  local recent count
  recent=$(tail -c 4096 "$1" 2>/dev/null | tr '\r' '\n')
  count=$(grep -oE '^ *[0-9]+/[0-9]+ +Test ' <<<"$recent" | tail -n 1 | awk '{ print $1 }')
  if [ -n "$count" ]; then
    printf ' [%s tests]' "$count"
    return
  fi
  count=$(grep -oE '^\[[0-9]+/[0-9]+\]' <<<"$recent" | tail -n 1)
  [ -z "$count" ] || printf ' %s' "$count"
}

now_ms() { local now=${EPOCHREALTIME/./}; echo $((now / 1000)); }

progress_lines() {  # name, log, start (ms), pid of scripts/test: until stopped or the script ends
  local name=$1 log=$2 start=$3 script=$4 terminal=0 shown=$3 shown_second=-1 now seconds
  [ -t 1 ] && terminal=1
  # Stopped between two lines, never inside one.
  trap 'exit 0' TERM
  while kill -0 "$script" 2>/dev/null; do
    sleep 0.2
    now=$(now_ms)
    seconds=$(((now - start) / 1000))
    if [ $terminal -eq 1 ]; then
      # Once a second.
      [ $seconds -ne $shown_second ] || continue
      shown_second=$seconds
      printf '\r%-22s working %4d s%s\033[K' "$name" $seconds "$(stage_progress "$log")"
    elif [ $((now - shown)) -ge $((progress_seconds * 1000)) ]; then
      shown=$now
      printf '%-22s working %4d s%s\n' "$name" $seconds "$(stage_progress "$log")"
    fi
  done
}

run_with_progress() {  # name, log, command...: the command's status
  local name=$1 log=$2
  shift 2
  local status=0 lines
  # The stage runs in the foreground, so that an interrupt reaches it; the progress lines come
  # from beside it and end with it (or with this script, when it is interrupted).
  if [ -n "${beside_lane:-}" ]; then
    "$@" </dev/null >"$log" 2>&1 || status=$?
    return $status
  fi
  progress_lines "$name" "$log" "$(now_ms)" $$ &
  lines=$!
  "$@" </dev/null >"$log" 2>&1 || status=$?
  kill "$lines" 2>/dev/null
  wait "$lines" 2>/dev/null
  [ ! -t 1 ] || printf '\r\033[K'
  return $status
}

stage() {  # name, command...: runs one stage with its output into its log
  local name=$1
  shift
  local log="$logs/${name// /-}.log" start status=0
  start=$(now_ms)
  run_with_progress "$name" "$log" "$@" || status=$?
  local seconds=$((($(now_ms) - start) / 1000))
  # The counts of the ctest runs in the stage, when it ran any: "passed failed".
  local counts tests_passed tests_failed
  counts=$(awk '/tests passed, [0-9]+ tests failed out of [0-9]+/ { f += $4; t += $NF; n++ }
                END { if (n) print t - f, f }' "$log")
  if [ -n "$counts" ]; then
    read -r tests_passed tests_failed <<<"$counts"
    passed=$((passed + tests_passed))
    failed=$((failed + tests_failed))
  fi
  printf '%-22s ' "$name"
  if [ $status -eq 0 ]; then
    [ -n "$counts" ] || passed=$((passed + 1))
    printf 'ok      %4d s%s\n' "$seconds" "${counts:+  (${tests_passed} tests)}"
    return 0
  fi
  if [ -z "$counts" ] || [ "$tests_failed" -eq 0 ]; then
    failed=$((failed + 1))
  fi
  failed_stages+=("$name")
  stage_failed[$name]=1
  printf 'FAILED  %4d s  (%s)\n' "$seconds" "$log"
  tail -n 40 "$log" | sed 's/^/    | /'
  return 1
}

after() {  # prerequisite stage, name, command...: runs the stage unless the prerequisite failed
  local needs=$1 name=$2
  shift
  if [ -n "${stage_failed[$needs]:-}" ]; then
    printf '%-22s skipped (%s failed)\n' "$name" "$needs"
    return 1
  fi
  stage "$@"
}

# Stages that run beside the ones that follow: for stages that mostly wait (programs under Wine
# on a virtual display) or keep one processor busy (a fuzzer) next to others. beside LANE
# FUNCTION runs the stages of FUNCTION (its stage and after calls, in their order) in the
# background, without progress lines; join_beside LANE waits for them, then shows their result
# lines and adds their counts. Lanes run at once; each has a name of its own.
declare -A beside_pids
beside() {  # lane, function
  local lane=$1
  shift
  rm -f "$logs/beside-$lane.out" "$logs/beside-$lane.state"
  (
    beside_lane=$lane
    passed=0
    failed=0
    failed_stages=()
    "$@"
    { echo "$passed $failed"; printf '%s\n' "${failed_stages[@]}"; } >"$logs/beside-$lane.state"
  ) </dev/null >"$logs/beside-$lane.out" 2>&1 &
  beside_pids[$lane]=$!
}

join_beside() {  # lane
  local lane=$1 lane_passed lane_failed name
  [ -n "${beside_pids[$lane]:-}" ] || return 0
  wait "${beside_pids[$lane]}"
  unset "beside_pids[$lane]"
  cat "$logs/beside-$lane.out"
  if ! [ -f "$logs/beside-$lane.state" ]; then
    echo "the stages beside ($lane) ended without a result (logs in $logs)"
    failed=$((failed + 1))
    failed_stages+=("$lane")
    return 1
  fi
  {
    read -r lane_passed lane_failed
    while IFS= read -r name; do
      [ -n "$name" ] || continue
      failed_stages+=("$name")
      stage_failed[$name]=1
    done
  } <"$logs/beside-$lane.state"
  passed=$((passed + lane_passed))
  failed=$((failed + lane_failed))
}

summary() {  # the failed stages, if any, and the summary line; fails when a stage failed
  if [ ${#failed_stages[@]} -gt 0 ]; then
    local joined
    joined=$(printf '%s, ' "${failed_stages[@]}")
    echo "failed: ${joined%, } (logs in $logs)"
  fi
  echo "summary: $passed passed, $failed failed"
  [ ${#failed_stages[@]} -eq 0 ]
}
