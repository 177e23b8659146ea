#!/usr/bin/env bash
# test_stages.sh SOURCE_DIR: the stages of scripts/test as CI sees them (standard output not a
# terminal) and as a terminal shows them: a long stage prints a line every interval with its
# name, its time so far and the count its log shows last; every stage ends with its result line
# and the run with the summary line.
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# The stages: a build that counts its steps, a ctest run, a quick stage, a failing one and one
# skipped after it, with one second between progress lines; then two lanes of stages beside a
# quick one: their lines come when they are joined, without progress lines, and count in the
# summary.
cat >"$work/run.sh" <<'RUN'
set -uo pipefail
logs=$1
YORL_PROGRESS_SECONDS=1
. "$2/scripts/test-stages.bash"
fake_build() { for n in 1 2 3; do echo "[$n/3] Building step $n"; sleep 1.2; done; }
fake_ctest() {
    echo "1/2 Test #1: first ....   Passed"; sleep 2.5
    echo "2/2 Test #2: second ...   Passed"
    echo "100% tests passed, 0 tests failed out of 2"
}
fake_failure() { echo "the reason it failed"; return 3; }
stage "fake build" fake_build
stage "fake tests" fake_ctest
stage quick true
stage broken fake_failure
after broken "after broken" true
# Each lane's first stage waits for the other lane to start (up to 10 s), so that lanes run one
# after the other fail.
meet() {  # this lane, the other
    touch "$logs/$1.started"
    for _ in $(seq 100); do
        [ ! -e "$logs/$2.started" ] || return 0
        sleep 0.1
    done
    echo "lane $2 did not start beside lane $1"
    return 1
}
lane() {
    stage "beside ok" eval 'meet one two && fake_build'
    stage "beside broken" fake_failure
    after "beside broken" "after beside" true
}
other_lane() { stage "other lane" eval 'meet two one && fake_build'; }
beside one lane
beside two other_lane
stage meanwhile true
join_beside one
join_beside two
summary
RUN

# In a CI log: plain lines only.
status=0
mkdir "$work/logs"
bash "$work/run.sh" "$work/logs" "$source_dir" >"$work/ci.txt" 2>&1 </dev/null || status=$?
[ "$status" -eq 1 ] || fail "the run with a failed stage exits $status, not 1"
if grep -q $'\r' "$work/ci.txt"; then fail "a carriage return in the CI log"; fi
line() { printf '%-22s %s' "$1" "$2"; }
# Each expected line as an extended regular expression, in order.
expected=(
    "^$(line "fake build" "working")    [0-9] s \[[1-3]/3\]\$"
    "^$(line "fake build" "ok")      +[3-9] s\$"
    "^$(line "fake tests" "working")    [0-9] s \[[12]/2 tests\]\$"
    "^$(line "fake tests" "ok")      +[2-9] s  \(2 tests\)\$"
    "^$(line quick "ok")         [01] s\$"
    "^$(line broken "FAILED")     [01] s  \($work/logs/broken.log\)\$"
    "^    \| the reason it failed\$"
    "^$(line "after broken" "skipped \(broken failed\)")\$"
    "^$(line meanwhile "ok")         [01] s\$"
    "^$(line "beside ok" "ok")      +[3-9] s\$"
    "^$(line "beside broken" "FAILED")     [01] s  \($work/logs/beside-broken.log\)\$"
    "^    \| the reason it failed\$"
    "^$(line "after beside" "skipped \(beside broken failed\)")\$"
    "^$(line "other lane" "ok")      +[3-9] s\$"
    "^failed: broken, beside broken \(logs in $work/logs\)\$"
    "^summary: 7 passed, 2 failed\$"
)
at=1
for pattern in "${expected[@]}"; do
    # The next line that matches, at or after the last one's.
    found=$(tail -n +"$at" "$work/ci.txt" | grep -nE -m 1 -- "$pattern" | cut -d: -f1)
    if [ -z "$found" ]; then
        fail "no line matching /$pattern/ from line $at"
        continue
    fi
    at=$((at + found))
done
# The progress lines of the long stages: at least two for the build (3.6 s at one a second), and
# their times grow.
[ "$(grep -c "^fake build  *working" "$work/ci.txt")" -ge 2 ] || fail "fewer than two progress lines"
times=$(grep "^fake build  *working" "$work/ci.txt" | awk '{ print $4 }')
[ "$times" = "$(sort -n <<<"$times")" ] || fail "progress times out of order: $times"
# Every line is a stage's, the failure's excerpt, or the end.
[ "$(grep -cE "^(beside ok|other lane)  *working" "$work/ci.txt")" -eq 0 ] ||
    fail "a progress line of a stage beside"
if grep -vE '^(fake build|fake tests|quick|broken|after broken|meanwhile|beside ok|beside broken|after beside|other lane|    \||failed:|summary:)' "$work/ci.txt"; then
    fail "lines of no stage in the CI log"
fi
[ "$(tail -n 1 "$work/ci.txt")" = "summary: 7 passed, 2 failed" ] || fail "the last line is not the summary"

# On a terminal: the progress line updates in place and ends cleared before the result line.
rm -rf "$work/logs" && mkdir "$work/logs"
if script -qec "bash '$work/run.sh' '$work/logs' '$source_dir'" /dev/null >"$work/tty.txt" 2>&1 </dev/null; then
    fail "the run on a terminal succeeded despite the failed stage"
fi
grep -q $'\rfake build  *working    [0-9] s \[[1-3]/3\]' "$work/tty.txt" ||
    fail "no updating progress line on the terminal"
grep -q $'\r\033\[Kfake build  *ok ' "$work/tty.txt" || fail "the progress line is not cleared"
[ "$(tr -d '\r' <"$work/tty.txt" | tail -n 1)" = "summary: 7 passed, 2 failed" ] ||
    fail "the terminal's last line is not the summary"

if [ "$failures" -ne 0 ]; then
    echo "--- the CI log:" >&2
    cat "$work/ci.txt" >&2
fi
[ "$failures" -eq 0 ]
