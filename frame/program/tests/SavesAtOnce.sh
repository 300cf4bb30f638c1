#!/usr/bin/env bash
# SavesAtOnce.sh <pandev-frame> <pairs> [road...]
# Starts pairs of runs together that change one stored file of one kept project, each with a text
# of its own, after the file was written there before the pair. Roads (all without one named):
#   import    two file bars (filebar cmd) that find the existing definitions file, import their
#             texts and save them;
#   load      the same, each loading the existing file with the bar's Load before its import;
#   load122   two status text editors (page 122) that load the existing file and each change a row;
#   load120   two command editors (page 120) that load the existing file and each change a field;
#   designer  two screen designers (page 121) that find the existing screen file as they open and
#             each add an application;
#   instance  two runs of the stored instance: one enters a comment (page 101), the other a long
#             tag (page 102); the long tag is a device value that every run's upload reads again,
#             so only the comment tells a save lost.
#   failedload  two file bars whose search finds a file that gives no definitions (no XML
#             document) and whose Load so fails: each imports its text and saves; neither may
#             write over the file it never read.
#   held      the import road while another program holds the file's lock (flock -s) for the
#             whole pair: every save is refused as in use, told once, and the run ends with 1.
#   failedimport  two file bars whose search finds a file that is XML but no definitions document
#             (<Texts><T>initial</T></Texts>); each imports its text and saves: neither may write
#             over that file unasked, nor may both say they saved.
#   view      two runs of the stored instance that only look: the documentation (documentation
#             102) and a page opened and closed (page 101); what they read again of the device is
#             no work: neither is refused, neither ends with 1.
#   viewedit  one run enters a comment (page 101, OK) beside one that only looks (documentation
#             102): the comment is never lost, and the view never ends with 1.
#   page102   two runs of page 102, one changing the descriptor, one the message, both OK: a
#             refusal is told once, and a run whose change was not stored ends with 1 (unless the
#             other run read its file and then its own device, which gives the value again).
# Every save lands, is refused, or is asked about ("... changed by another program ... Overwrite it?").
# A save is lost when it landed, the file does not hold its text, and the other run neither read
# that text nor was asked. A pair saved unasked twice when both runs started from the file as it
# was before the pair (the import road: both loaded it; the others: the file lacks a text) and both
# said they saved without a question. A refused instance save names its own text ("Not kept:
# ..."), and no refusal is told twice. Prints per road: pairs run, landed, refused, asked, lost, pairs
# saved unasked twice, refusals told twice and view-only runs that ended with 1.
set -u
shopt -s extglob
program=$1
pairs=$2
shift 2
roads=("$@")
((${#roads[@]})) || roads=(import load load122 load120 designer instance failedload held failedimport view viewedit page102)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A fresh kept project for a road; the set-up run stores the instance.
newProject() {
  project=$work/$1
  "$program" --project "$project" >/dev/null 2>&1 || { echo "$1: the set-up run failed"; exit 1; }
}

# Writes the base file as it is before each pair: a copy renamed over the name, as a save does.
restore() {
  cp "$work/base" "$target.new" && mv "$target.new" "$target"
}

runPair() { # command lines in $cmd_a and $cmd_b (arrays)
  "${cmd_a[@]}" >"$work/a.out" 2>&1 &
  local first=$!
  "${cmd_b[@]}" >"$work/b.out" 2>&1 &
  local second=$!
  wait $first; code_a=$?
  wait $second; code_b=$?
  for run in a b; do
    local code=$([[ $run == a ]] && echo $code_a || echo $code_b)
    # A refused save is told once, naming its file or its cause; the same cause twice is no news,
    # whatever else the second telling names.
    if [[ -n $(grep -e 'could not be saved' -e 'were not saved' -e 'Another definition file' -e 'were not stored' \
      "$work/$run.out" | sed 's/ Not kept: .*//' | sort | uniq -d) ]]; then
      echo "$road pair $pair: run $run told a refusal twice:"
      grep -e 'could not be saved' -e 'were not saved' -e 'Another definition file' -e 'were not stored' "$work/$run.out"
      toldTwice=$((toldTwice + 1))
    fi
    if ((code != 0 && code != 1)); then
      echo "$road pair $pair: run $run ended with exit code $code"; cat "$work/$run.out"; exit 1
    fi
    if grep -q -e 'Permission denied' -e 'name without a version' "$work/$run.out"; then
      echo "$road pair $pair: run $run said what it should not:"
      grep -e 'Permission denied' -e 'name without a version' "$work/$run.out"; exit 1
    fi
  done
}

# The stored instance's data set as text.
storedDataSet() {
  sed -n 's/.*<Property name="DtmDataSet">\([^<]*\)<.*/\1/p' "$target" | base64 -d 2>/dev/null
}

for road in "${roads[@]}"; do
  landed=0 refused=0 asked=0 lost=0 twice=0 toldTwice=0 viewFailed=0
  newProject "$road"
  case $road in
  import | load | held | failedimport)
    target=$project/DTM/HART/250_1_1_9_cmd.xml
    # Each run's text and the base differ in length, so the size the other's search read tells
    # whose file it was.
    text() { # run pair
      if [[ $1 == a ]]; then printf '<?xml version="1.0"?>\n<Texts><Run name="a" pair="%s"/></Texts>\n' "$2"
      elif [[ $1 == b ]]; then printf '<?xml version="1.0"?>\n<Texts><Run name="b" pair="%s" by="bbb"/></Texts>\n' "$2"
      else printf '<?xml version="1.0"?>\n<Texts><Base/></Texts>\n'; fi
    }
    # The search hands the file's text as it is; the bar's Load its XML text, of another length.
    declare -A size loaded
    for run in a b base; do
      text $run 0000 >"$work/$run.xml"
      rm -f "$target"
      "$program" --project "$project" filebar cmd --import "$work/$run.xml" --save >/dev/null 2>&1
      size[$run]=$(stat -c %s "$target")
      loaded[$run]=$("$program" --project "$project" filebar cmd --load "$target" 2>/dev/null |
        sed -n 's/^LoadButtonClick([^,]*, \([0-9]*\) bytes)$/\1/p' | tail -n 1)
    done
    cp "$target" "$work/base"
    ;;
  load122 | load120)
    kind=$([[ $road == load122 ]] && echo dgn || echo cmd)
    target=$project/DTM/HART/0_0_1_9_$kind.xml
    "$program" --project "$project" page ${road#load} --load "${PANDEV_PROGRAM_FOLDER:-$(dirname "$program")}/../Templates/Template_$kind.xml" \
      --save >/dev/null 2>&1
    [[ -f $target ]] || { echo "$road: the base file was not written"; exit 1; }
    cp "$target" "$work/base"
    ;;
  designer)
    target=$project/DTM/HART/250_1_1_9_app.xml
    "$program" --project "$project" page 121 --app "AT1=Base" --save >/dev/null 2>&1
    [[ -f $target ]] || { echo "$road: the base file was not written"; exit 1; }
    cp "$target" "$work/base"
    ;;
  instance | view | viewedit | page102)
    target=$project/HART-1.dtm.xml
    ;;
  failedload)
    target=$project/DTM/HART/250_1_1_9_cmd.xml
    text() { # run pair
      printf '<?xml version="1.0"?>\n<Texts><Run name="%s" pair="%s"/></Texts>\n' "$1" "$2"
    }
    mkdir -p "$(dirname "$target")"
    printf 'These are no definitions: no XML document, so the search of a file bar loads none.\n' >"$work/base"
    ;;
  esac
  # The file of XML that holds no definitions, as the DTM's load of its own commands refuses it.
  if [[ $road == failedimport ]]; then
    printf '<Texts><T>initial</T></Texts>\n' >"$work/base"
    size[base]=$(stat -c %s "$work/base") loaded[base]=$(stat -c %s "$work/base")
  fi
  for ((pair = 1; pair <= pairs; ++pair)); do
    p=$(printf '%04d' $pair)
    case $road in
    import | failedload | held | failedimport)
      restore
      for run in a b; do text $run $p >"$work/$run.xml"; done
      cmd_a=("$program" --project "$project" filebar cmd --import "$work/a.xml" --save)
      cmd_b=("$program" --project "$project" filebar cmd --import "$work/b.xml" --save)
      ;;
    load)
      restore
      for run in a b; do text $run $p >"$work/$run.xml"; done
      cmd_a=("$program" --project "$project" filebar cmd --load "$target" --import "$work/a.xml" --save)
      cmd_b=("$program" --project "$project" filebar cmd --load "$target" --import "$work/b.xml" --save)
      ;;
    load122)
      restore
      cmd_a=("$program" --project "$project" page 122 --load "$target" --cell "FlexGridTexts:1:5=by a $p" --save)
      cmd_b=("$program" --project "$project" page 122 --load "$target" --cell "FlexGridTexts:2:5=by b $p" --save)
      ;;
    load120)
      restore
      cmd_a=("$program" --project "$project" page 120 --load "$target" --type "DeviceNameTextBox=by a $p" --save)
      cmd_b=("$program" --project "$project" page 120 --load "$target" --type "DeviceCommentTextBox=by b $p" --save)
      ;;
    designer)
      restore
      cmd_a=("$program" --project "$project" page 121 --app "AXa=by a $p" --save)
      cmd_b=("$program" --project "$project" page 121 --app "AXb=by b $p" --save)
      ;;
    instance)
      cmd_a=("$program" --project "$project" page 101 --type "txtComment=by a $p" --press OK)
      cmd_b=("$program" --project "$project" page 102 --type "txtLongTag=by b $p" --press OK)
      ;;
    view)
      cmd_a=("$program" --project "$project" documentation 102)
      cmd_b=("$program" --project "$project" page 101)
      ;;
    viewedit)
      cmd_a=("$program" --project "$project" page 101 --type "txtComment=by a $p" --press OK)
      cmd_b=("$program" --project "$project" documentation 102)
      ;;
    page102)
      cmd_a=("$program" --project "$project" page 102 --type "txtDescriptor=DESC A $p" --press OK)
      cmd_b=("$program" --project "$project" page 102 --type "txtMessage=MESSAGE B $p" --press OK)
      ;;
    esac
    holder=
    if [[ $road == held ]]; then
      # Another program keeps the file (its shared lock) until the pair has ended.
      (exec 8<"$target" && flock -s 8 && exec sleep 600) &
      holder=$!
      until [[ -n $(flock -n -x "$target" -c true 2>/dev/null || echo held) ]]; do :; done
    fi
    runPair
    [[ -n $holder ]] && { kill "$holder"; wait "$holder" 2>/dev/null; }
    if [[ $road == @(instance|view|viewedit|page102) ]]; then held=$(storedDataSet); else held=$(cat "$target" 2>/dev/null); fi
    # A run that only looked ends with 0, refused nothing, whatever the other did.
    if [[ $road == @(view|viewedit) ]]; then
      for run in a b; do
        [[ $road == viewedit && $run == a ]] && continue
        code=$([[ $run == a ]] && echo $code_a || echo $code_b)
        if ((code != 0)) || grep -q 'could not be saved' "$work/$run.out"; then
          viewFailed=$((viewFailed + 1))
          echo "$road pair $pair: run $run only looked and ended with $code:"
          grep -e 'could not be saved' -e 'were not stored' "$work/$run.out"
        fi
      done
    fi
    if [[ $road == view ]]; then
      landed=$((landed + (code_a == 0) + (code_b == 0)))
      continue
    fi
    # A page 102 run that ended with 0 stored its change: a refusal ends it with 1.
    if [[ $road == page102 ]]; then
      for run in a b; do
        code=$([[ $run == a ]] && echo $code_a || echo $code_b)
        mine=$([[ $run == a ]] && echo "DESC A $p" || echo "MESSAGE B $p")
        other_code=$([[ $run == a ]] && echo $code_b || echo $code_a)
        if ((code == 0)); then
          landed=$((landed + 1))
          # Both saves landed only when the later run read the earlier one's file: its upload then
          # read its own device again (each run has a simulated device of its own), which gives
          # this value back as the device had it, as the long tag of the instance road.
          if [[ $held != *"$mine"* ]] && ((other_code != 0)); then
            lost=$((lost + 1))
            echo "$road pair $pair: run $run ended with 0, and its change is not stored"
          fi
        else
          refused=$((refused + 1))
          if ! grep 'could not be saved' "$work/$run.out" | grep -q "Not kept: .*$mine"; then
            echo "$road pair $pair: run $run did not name what it did not keep:"
            grep 'could not be saved' "$work/$run.out"
            failed=1
          fi
        fi
      done
      continue
    fi
    unasked=0
    for run in a b; do
      other=$([[ $run == a ]] && echo b || echo a)
      code=$([[ $run == a ]] && echo $code_a || echo $code_b)
      out=$work/$run.out
      if [[ $road == viewedit && $run == b ]]; then
        continue
      fi
      if [[ $road == @(instance|viewedit) ]]; then
        # The run's last save, as it closed, landed: what a refusal before it did not keep, it did.
        saved=$([[ $code == 0 ]] && echo yes)
        mine="by $run $p"
      else
        saved=$(grep -q -e '^SaveXmlFile: True' -e '^--- written ' "$out" && echo yes)
        mine=$([[ $road == @(import|load|failedload|held|failedimport) ]] &&
          echo "name=\"$run\" pair=\"$p\"" || echo "by $run $p")
      fi
      # A file bar run whose save was refused says so in its exit code (an editor's run may save at
      # its close, asked, what its save step could not).
      if [[ $road == @(import|load|failedload|held|failedimport) && $saved != yes ]] && ! grep -q 'Overwrite it?' "$out" &&
        ((code == 0)); then
        echo "$road pair $pair: run $run saved nothing and ended with exit code 0"
        failed=1
      fi
      # Nothing is written over a file its run never read, nor over one another program holds.
      if [[ ($road == failedload || $road == held) && $saved == yes ]]; then
        echo "$road pair $pair: run $run wrote over a file it never read or another program holds"
        failed=1
      fi
      if grep -q 'Overwrite it?' "$out"; then
        asked=$((asked + 1))
      elif [[ $saved == yes ]]; then
        landed=$((landed + 1))
        # (A search whose file gave the bar no text loaded nothing: it started from the file as it was.)
        if [[ $road != @(import|load|failedimport) ]] ||
          [[ $road == failedimport && -z $(grep "^LoadButtonClick(" "$out") ]] ||
          [[ $(grep "^LoadButtonClick(" "$out" | tail -n 1) == "LoadButtonClick($target, "@(${size[base]}|${loaded[base]})" bytes)" ]]; then
          unasked=$((unasked + 1))
        fi
      else
        refused=$((refused + 1))
        # A comment beside a run that only looked is refused only for another cause than that run.
        [[ $road == viewedit ]] && { echo "$road pair $pair: run $run was refused:"; cat "$out"; }
        # A refused instance save names what it did not keep, its own text among it (a later save
        # refused for another cause says so again; the same refusal is never told twice, above).
        if [[ $road == @(instance|viewedit) ]] && ! grep 'could not be saved' "$out" | tail -n 1 | grep -q "Not kept: .*\"$mine\""; then
          echo "$road pair $pair: run $run did not name once what it did not keep:"
          grep 'could not be saved' "$out"
          failed=1
        fi
      fi
      [[ $saved == yes && $held != *"$mine"* ]] || continue
      # The long tag is a value of the device: the other run's own upload reads it from the device
      # over whatever that run read, so a later save of the other run drops it by design.
      if [[ $road == instance && $run == b ]] && grep -q '^Closed \[HART-1\]' "$work/$other.out" && ((code_a == 0)); then
        continue
      fi
      # Overwritten: by a run that was asked, or that read this text (a run that reads the other's
      # file keeps its text when it loads and edits it; the import road tells it by the size read).
      grep -q 'Overwrite it?' "$work/$other.out" && continue
      if [[ $road == @(import|load|failedimport) ]] &&
        grep -q -E "^LoadButtonClick\($target, (${size[$run]}|${loaded[$run]}) bytes\)" "$work/$other.out"; then
        continue
      fi
      lost=$((lost + 1))
      echo "$road pair $pair: run $run saved, and its text is gone"
    done
    # Both started from the file as it was and both said they saved unasked: the file keeps one.
    # (The instance road tells it by the comment alone: the long tag is the device's, see above.)
    if [[ $road == @(instance|viewedit) ]]; then kept=$([[ $held == *"by a $p"* ]] && echo yes)
    else kept=$([[ $held == *"by a $p"* && $held == *"by b $p"* ]] && echo yes); fi
    if ((unasked == 2)) && { [[ $road == @(import|load|failedimport) ]] || [[ $kept != yes ]]; }; then
      twice=$((twice + 1))
      echo "$road pair $pair: both runs said they saved, unasked"
    fi
  done
  echo "$road: $pairs pairs: $landed saves landed, $refused refused, $asked asked, $lost lost, $twice saved unasked twice," \
    "$toldTwice refusals told twice, $viewFailed view-only runs ended with 1"
  ((lost == 0 && twice == 0 && toldTwice == 0 && viewFailed == 0)) || failed=1
done
exit $failed
