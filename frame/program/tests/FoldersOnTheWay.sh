#!/usr/bin/env bash
# FoldersOnTheWay.sh <pandev-frame>
# Another local user's link on the way to a project's files is never followed, as root neither:
#   1. the project folder named with --project is that user's link (in a folder everyone may
#      write) to a folder of their choice: the run refuses the folder by name and ends with 1;
#      nothing is made there;
#   2. that user may write the project folder and puts a link of theirs at DTM, aimed at a folder
#      of root's: the DTM makes no folder through it, the file bar's save is refused by name and
#      the run ends with 1; nothing is written there, nor at the root of the system.
# Giving a link to another user needs root: other users skip (77).
set -u
program=$1
((EUID == 0)) || { echo "not root: no link can be given to another user"; exit 77; }
other=65534
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

mkdir -p "$work/shared" "$work/chosen"
chmod 1777 "$work/shared"
ln -s "$work/chosen" "$work/shared/project"
chown -h $other "$work/shared/project"
"$program" --project "$work/shared/project" >"$work/1.out" 2>"$work/1.err"
code=$?
if ((code != 1)) || ! grep -q "$work/shared/project is a link that another user may have placed; it was not followed" "$work/1.err"; then
  echo "1: exit code $code, and:"; cat "$work/1.err"; failed=1
fi
if [[ -n $(ls -A "$work/chosen") ]]; then
  echo "1: written into the other user's folder:"; ls -A "$work/chosen"; failed=1
fi

mkdir -p "$work/roots"
"$program" --project "$work/project" >/dev/null 2>&1 || { echo "2: the set-up run failed"; exit 1; }
chmod 0777 "$work/project"
rm -rf "$work/project/DTM"
ln -s "$work/roots" "$work/project/DTM"
chown -h $other "$work/project/DTM"
printf '<?xml version="1.0"?>\n<Texts><Run name="root"/></Texts>\n' >"$work/texts.xml"
"$program" --project "$work/project" filebar dgn --import "$work/texts.xml" --save >"$work/2.out" 2>&1
code=$?
if ((code != 1)) || grep -q '^SaveXmlFile: True' "$work/2.out"; then
  echo "2: exit code $code, and:"; grep -v '^ ' "$work/2.out"; failed=1
fi
if [[ -n $(ls -A "$work/roots") || -e /250_1_1_9_dgn.xml ]]; then
  echo "2: written through the other user's link:"; ls -AR "$work/roots"; ls -l /250_1_1_9_dgn.xml 2>/dev/null; failed=1
fi
exit $failed
