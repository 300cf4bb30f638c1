#!/usr/bin/env bash
# SavesAtOnce.sh <pandev-frame> <pairs>
# Starts pairs of runs together that import distinct texts into the command editor's file bar and
# save them to one definitions file of one kept project. Every save either lands, is refused, or
# is asked about ("changed by another program ... Overwrite it?"); a run that says "Saved" while
# the file holds the other's text was overwritten only by a run that loaded its file or was asked.
set -u
program=$1
pairs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/project
target=$project/DTM/HART/250_1_1_9_cmd.xml
# The first run makes the project and its instance; the pairs then share them.
"$program" --project "$project" >/dev/null 2>&1 || { echo "the set-up run failed"; exit 1; }
landed=0 refused=0 asked=0 lost=0
for ((pair = 1; pair <= pairs; ++pair)); do
  rm -f "$target"
  for run in a b; do
    printf '<?xml version="1.0"?>\n<Texts><Run name="%s" pair="%d"/></Texts>\n' "$run" "$pair" >"$work/$run.xml"
  done
  "$program" --project "$project" filebar cmd --import "$work/a.xml" --save >"$work/a.out" 2>&1 &
  first=$!
  "$program" --project "$project" filebar cmd --import "$work/b.xml" --save >"$work/b.out" 2>&1 &
  second=$!
  wait $first; code_a=$?
  wait $second; code_b=$?
  held=$(cat "$target" 2>/dev/null)
  for run in a b; do
    other=$([[ $run == a ]] && echo b || echo a)
    code=$([[ $run == a ]] && echo $code_a || echo $code_b)
    out=$work/$run.out
    if ((code != 0 && code != 1)); then
      echo "pair $pair: run $run ended with exit code $code"; cat "$out"; exit 1
    fi
    if grep -q -e 'Permission denied' -e 'name without a version' "$out"; then
      echo "pair $pair: run $run said what it should not:"; grep -e 'Permission denied' -e 'name without a version' "$out"; exit 1
    fi
    if grep -q 'changed by another program' "$out"; then
      asked=$((asked + 1))
    elif grep -q '^SaveXmlFile: True' "$out"; then
      landed=$((landed + 1))
    else
      refused=$((refused + 1))
    fi
    # A save the file does not hold was overwritten by the other run, which must have read it
    # (its search loaded it) or been asked.
    if grep -q '^SaveXmlFile: True' "$out" && [[ $held != *"name=\"$run\" pair=\"$pair\""* ]]; then
      if ! grep -q -e '^LoadButtonClick(' -e 'changed by another program' "$work/$other.out"; then
        lost=$((lost + 1))
        echo "pair $pair: run $run said Saved, the file holds: $held"
      fi
    fi
  done
done
echo "$pairs pairs: $landed saves landed, $refused refused, $asked asked, $lost lost"
((lost == 0))
