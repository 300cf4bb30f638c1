#!/usr/bin/env bash
# InterruptProgram.sh <pandev-frame> <signal> <exit code>
# Starts an upload whose device falls silent, sends the signal once the upload has begun, and
# checks that the program ends with the exit code and leaves no project folder behind.
set -u
program=$1 signal=$2 expected=$3
# A temporary folder of this run alone: the project folder's name is random, so whatever the run
# leaves in it is its own.
parent=$(mktemp -d)
trap 'rm -rf "$parent"' EXIT
coproc RUN { TMPDIR=$parent exec "$program" upload --fault timeout 2>&1; }
pid=$RUN_PID
begun=no
while IFS= read -r line <&"${RUN[0]}"; do
  if [[ $line == "--- SetCommunication ---" ]]; then
    begun=yes
    break
  fi
done
[[ $begun == yes ]] && kill -s "$signal" "$pid"
cat <&"${RUN[0]}" >/dev/null
wait "$pid"
code=$?
if [[ $begun != yes ]]; then
  echo "the upload never began (exit code $code)"
  exit 1
fi
if [[ $code != "$expected" ]]; then
  echo "exit code $code after $signal, expected $expected"
  exit 1
fi
if [[ -n $(ls -A "$parent") ]]; then
  echo "$(ls -A "$parent") was left behind in $parent"
  exit 1
fi
echo "$signal: exit code $code, no project folder left"
