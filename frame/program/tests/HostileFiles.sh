#!/usr/bin/env bash
# HostileFiles.sh <pandev-frame>
# Files another local user or a hostile file could turn against the program, each given to a run
# in a temporary folder of this test alone: a sparse 64 GB profile, screen file and registry
# file are refused by name and bound (no disk used, no memory taken); a registry key of 200,000
# levels is set aside and the run goes on; the registry's folder and files are the user's alone;
# a relative XDG_CONFIG_HOME is not taken for the registry.
set -u
program=$(realpath "$1")
parent=$(mktemp -d)
trap 'rm -rf "$parent"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# run <name> <expected exit code> <text stderr must hold> <program arguments...>
run() {
  local name=$1 expected=$2 text=$3
  shift 3
  TMPDIR=$parent "$program" "$@" >"$parent/out" 2>"$parent/err"
  local code=$?
  [[ $code == "$expected" ]] || fail "$name: exit code $code, expected $expected: $(cat "$parent/err")"
  [[ -z $text ]] || grep -qF -- "$text" "$parent/err" || fail "$name: stderr lacks \"$text\": $(cat "$parent/err")"
}
mode() { stat -c %a "$1"; }

export PANDEV_REGISTRY_DIR=$parent/registry
big=$parent/big.xml
truncate -s 64G "$big"
refusal="The file '$big' is larger than 64 MB, the most a document may be."
run "a 64 GB profile" 1 "pandev-frame: Cannot read the device profile $big: $refusal" --profile "$big"
run "a 64 GB screen file" 1 "pandev-frame: $big is no screen file: $refusal" screen "$big"
# A document the main job hands on: its step is refused by name and the DTM still released.
for option in --set-parameters --import; do
  run "a 64 GB document for $option" 1 "" "$option" "$big"
  step=SetParameters
  [[ $option == --import ]] && step=Import
  grep -qF -- "$step [HART-1]: not handed: $refusal" "$parent/out" || fail "$option: the refusal was not told: $(cat "$parent/out")"
  grep -qxF -- "Closed [HART-1]" "$parent/out" || fail "$option: the DTM was not released: $(cat "$parent/out")"
done
rm -f "$big"

mkdir -p "$PANDEV_REGISTRY_DIR"
truncate -s 64G "$PANDEV_REGISTRY_DIR/registry.txt"
run "a 64 GB registry" 1 "pandev-frame: cannot write the framework's registry keys: Registry file not read: The file '$PANDEV_REGISTRY_DIR/registry.txt' is larger than 64 MB, the most a document may be." info
[[ $(stat -c %s "$PANDEV_REGISTRY_DIR/registry.txt") == 68719476736 ]] || fail "the 64 GB registry was changed"
rm -rf "$PANDEV_REGISTRY_DIR"

# The folder the registry makes, with the folder above it, and every file in it: the user's alone,
# whatever the umask lets through.
export PANDEV_REGISTRY_DIR=$parent/made/registry
umask 000
run "a registry made new" 0 "" info
for folder in "$parent/made" "$PANDEV_REGISTRY_DIR"; do
  [[ $(mode "$folder") == 700 ]] || fail "$folder is $(mode "$folder"), not 700"
done
{
  printf 'PANDEV REGISTRY 1\n[HKEY_CURRENT_USER\\k'
  printf '%*s' 199999 '' | sed 's/ /\\k/g'
  printf ']\n"v"=sz:"deep"\n'
} >"$PANDEV_REGISTRY_DIR/registry.txt"
deep=$(stat -c %s "$PANDEV_REGISTRY_DIR/registry.txt")
run "a key of 200,000 levels" 0 "" info
umask 022
bad=$PANDEV_REGISTRY_DIR/registry.txt.bad
[[ -f $bad && $(stat -c %s "$bad") == "$deep" ]] || fail "the deep key's file was not kept as $bad"
(($(stat -c %s "$PANDEV_REGISTRY_DIR/registry.txt") < 1000)) || fail "the registry kept the deep key"
grep -qF "repaired: lines 2, 3 could not be read and were set aside" "$PANDEV_REGISTRY_DIR/eventlog.txt" ||
  fail "the event log does not tell the repair"
for file in registry.txt registry.txt.lock registry.txt.bad eventlog.txt; do
  [[ $(mode "$PANDEV_REGISTRY_DIR/$file") == 600 ]] ||
    fail "$file is $(mode "$PANDEV_REGISTRY_DIR/$file"), not 600"
done

# A relative XDG_CONFIG_HOME names no folder of the user's: the registry goes to HOME's.
mkdir -p "$parent/home" "$parent/working"
(cd "$parent/working" && env -u PANDEV_REGISTRY_DIR HOME="$parent/home" XDG_CONFIG_HOME=relcfg \
  TMPDIR="$parent" "$program" info >/dev/null 2>&1) || fail "a run with a relative XDG_CONFIG_HOME failed"
[[ -z $(ls -A "$parent/working") ]] || fail "a relative XDG_CONFIG_HOME was taken: $(ls -A "$parent/working")"
[[ -f $parent/home/.config/pandev/registry.txt ]] || fail "the registry is not in HOME's config folder"

((failures == 0)) || exit 1
echo "hostile files refused, the deep key set aside, the registry private"
