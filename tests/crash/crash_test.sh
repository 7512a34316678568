#!/bin/bash
# Kills the application's database work with SIGKILL at random moments and checks after every kill that the
# database file opens (plain or encrypted), passes SQLite's integrity check and holds every write that was
# reported done.
#
#   crash_test.sh WRITER PROGRAM [WRITER_ROUNDS] [PROGRAM_ROUNDS]
#
# WRITER (crash_writer) writes, closes, encrypts and reopens in a loop and is killed during any of it (the random
# delay counts from the moment it starts on the database); PROGRAM (larkmend) is asked to end with SIGTERM and killed
# while it closes and encrypts.
set -u

writer=$1
program=$2
writer_rounds=${3:-20}
program_rounds=${4:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_RUNTIME_DIR="$work/runtime" LARKMEND_DRIVE_ROOTS="$work/drive" QT_QPA_PLATFORM=offscreen
database="$work/drive/Larkmend/larkmend.db"
reported="$work/reported.log"
: >"$reported"

fail() {
    echo "FAIL: $*"
    exit 1
}

# Checks the file as the last kill left it; the answer ("ok <rows> <highest row>") in $result.
check() {
    [ -n "${checker[1]:-}" ] || fail "$1: the checker has ended"
    printf '%s\n%s\n' "$database" "$reported" >&"${checker[1]}"
    IFS= read -r result <&"${checker[0]}" || fail "$1: the checker ended"
    [ "${result%% *}" = ok ] || fail "$1: $result; the database folder: $(ls -la "$(dirname "$database")")"
}

# A random delay within 0 .. $1 milliseconds, as seconds for sleep: round $2 of $3 draws from its own equal slot of
# that span, so that the kills of a run spread over all of it rather than bunching by chance.
delay() {
    local slot=$(($1 / $3))
    printf '0.%03d' $((($2 - 1) * slot + RANDOM % slot))
}

# Waits until the line shows in the file, or the process $pid has ended.
wait_for_line() {
    for _ in $(seq 1 3000); do
        grep -q -e "$2" "$1" && return
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.01
    done
}

# Starts the program in the background (its pid in $pid) and waits until it has opened the database.
start_program() {
    "$program" >"$work/program.log" 2>&1 &
    pid=$!
    wait_for_line "$work/program.log" "Database decrypted from rest\|Database found decrypted"
}

"$writer" seed >/dev/null || fail "cannot seed the database"
# One checker for every check of the run: starting the program for each would cost more than the check.
coproc checker { "$writer" check-each; }

next_row=0
kills_while_plain=0
kills_while_encrypted=0
for round in $(seq 1 "$writer_rounds"); do
    "$writer" write "$next_row" "$round" >"$work/round.log" 2>"$work/round.err" &
    pid=$!
    wait_for_line "$work/round.log" "^started"
    sleep "$(delay 500 "$round" "$writer_rounds")"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    cat "$work/round.log" >>"$reported"
    if head -c 5 "$database" | grep -q LMENC; then
        kills_while_encrypted=$((kills_while_encrypted + 1))
    else
        kills_while_plain=$((kills_while_plain + 1))
    fi
    check "round $round"
    highest=${result##* }
    [ "$highest" -ge "$next_row" ] && next_row=$((highest + 1))
done
echo "writer: $writer_rounds rounds killed ($kills_while_plain with the file plain," \
    "$kills_while_encrypted encrypted), $next_row writes reported done, all present"

for round in $(seq 1 "$program_rounds"); do
    start_program
    kill -TERM "$pid" 2>/dev/null
    sleep "$(delay 400 "$round" "$program_rounds")"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    check "program round $round"
done
echo "program: $program_rounds rounds ended by SIGTERM and killed during the close"

# A last orderly run leaves the file encrypted.
start_program
kill -TERM "$pid"
wait "$pid"
head -c 5 "$database" | grep -q LMENC || fail "an orderly end left the file plain: $(cat "$work/program.log")"
check "the final check"
echo "$result"
# The checker's own end: a leak or an error there fails the test too.
checker_pid=$checker_PID
eval "exec ${checker[1]}>&-"
wait "$checker_pid" || fail "the checker ended with $?"
echo "PASS"
