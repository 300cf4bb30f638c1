#!/usr/bin/env bash
# HeldProjectFolder.sh <pandev-frame>
# Another program holds a kept project folder's lock alone (as `flock -x FOLDER ...` would): a run
# on the project waits for it, says so after a few seconds, ends at once with 143 on SIGTERM while
# it waits, and goes on when the lock is let go. The test waits for the run's words, not the clock.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/project
"$program" --project "$project" >/dev/null 2>&1 || { echo "the set-up run failed"; exit 1; }
word="pandev-frame: waiting for the project folder $project: another program holds its lock"

# Starts a run of the info job while this shell holds the folder's lock; returns once the run said
# that it waits (line read from ${RUN[0]}), or fails saying what it printed instead.
start_waiting_run() {
  exec {held}<"$project"
  flock -x "$held"
  # The run gets no copy of the held lock.
  coproc RUN { exec {held}<&-; exec "$program" --project "$project" info 2>&1; }
  pid=$RUN_PID
  local line said=no
  # Bounded: a run that never says it waits fails the test instead of holding it.
  while IFS= read -r -t 20 line <&"${RUN[0]}"; do
    if [[ $line == "$word"* ]]; then
      said=yes
      break
    fi
    printed+="$line"$'\n'
  done
  if [[ $said != yes ]]; then
    echo "the run did not say it waits for the held folder; it printed:"
    echo "${printed:-}"
    kill "$pid" 2>/dev/null
    exit 1
  fi
}

# A signal while it waits ends the run at once with 128 + 15; the folder stays.
printed=
start_waiting_run
kill -s TERM "$pid"
rest=$(cat <&"${RUN[0]}")
wait "$pid"
code=$?
exec {held}<&-
if [[ $code != 143 ]]; then
  echo "SIGTERM while waiting: exit code $code, expected 143; it printed: $rest"
  exit 1
fi
[[ -f $project/HART-1.dtm.xml ]] || { echo "the kept project lost its stored instance"; exit 1; }
echo "SIGTERM while waiting: exit code 143"

# Let go, the lock is taken and the run goes on to its end.
printed=
start_waiting_run
exec {held}<&-
rest=$(cat <&"${RUN[0]}")
wait "$pid"
code=$?
if [[ $code != 0 || $rest != *"--- Functions ---"* ]]; then
  echo "let go: exit code $code, expected 0 with the function list; it printed: $rest"
  exit 1
fi
echo "let go: the run went on and ended with exit code 0"
