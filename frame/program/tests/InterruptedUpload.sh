# Sourced: interrupt_upload <pandev-frame> <signal>
# Starts an upload whose device falls silent in a temporary folder of its own ($parent, removed at
# exit), sends the signal once the upload has begun, and waits for the program: $code is its exit
# code. Says why and exits 1 when the upload never began.
interrupt_upload() {
  local program=$1 signal=$2 begun=no line pid
  # The project folder's name is random, so whatever the run leaves in $parent is its own.
  parent=$(mktemp -d)
  trap 'rm -rf "$parent"' EXIT
  coproc RUN { TMPDIR=$parent exec "$program" upload --fault timeout 2>&1; }
  pid=$RUN_PID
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
}
