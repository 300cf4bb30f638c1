#!/usr/bin/env bash
# InterruptProgram.sh <pandev-frame> <signal> <exit code>
# Starts an upload whose device falls silent, sends the signal once the upload has begun, and
# checks that the program ends with the exit code and leaves no project folder behind.
set -u
program=$1 signal=$2 expected=$3
source "$(dirname "$0")/InterruptedUpload.sh"
interrupt_upload "$program" "$signal"
if [[ $code != "$expected" ]]; then
  echo "exit code $code after $signal, expected $expected"
  exit 1
fi
if [[ -n $(ls -A "$parent") ]]; then
  echo "$(ls -A "$parent") was left behind in $parent"
  exit 1
fi
echo "$signal: exit code $code, no project folder left"
