#!/usr/bin/env bash
# KilledRunProgram.sh <pandev-frame>
# Kills an upload with SIGKILL, which leaves its project folder behind, then runs the main job
# in the same temporary folder and checks that the killed run's folder is gone after it.
set -u
program=$1
source "$(dirname "$0")/InterruptedUpload.sh"
interrupt_upload "$program" KILL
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
