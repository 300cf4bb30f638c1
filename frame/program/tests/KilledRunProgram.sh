#!/usr/bin/env bash
# KilledRunProgram.sh <pandev-frame>
# Kills an upload with SIGKILL, which leaves its project folder behind, then runs the main job
# in the same temporary folder and checks that the killed run's folder is gone after it.
set -u
program=$1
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
[[ $begun == yes ]] && kill -s KILL "$pid"
cat <&"${RUN[0]}" >/dev/null
wait "$pid"
if [[ $begun != yes ]]; then
  echo "the upload never began"
  exit 1
fi
left=$(ls -A "$parent")
if [[ $left != pandev-frame-?????? ]]; then
  echo "after SIGKILL the temporary folder holds '$left', expected the killed run's project folder"
  exit 1
fi
echo "SIGKILL left $left"
TMPDIR=$parent "$program" >/dev/null 2>&1
code=$?
if [[ $code != 0 ]]; then
  echo "the next run ended with exit code $code"
  exit 1
fi
if [[ -n $(ls -A "$parent") ]]; then
  echo "$(ls -A "$parent") was left behind in $parent after the next run"
  exit 1
fi
echo "the next run cleared $left"
