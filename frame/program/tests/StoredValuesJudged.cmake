# cmake -DPROGRAM=<program> -DFOLDER=<project folder> -DHART5_PROFILE=<profile of a HART 5 device>
#       -P StoredValuesJudged.cmake
# A stored data set holding values no user could have entered (a file an older build wrote, or
# one edited by hand): a damping of NaN and a long tag with a tab, both recorded as entered. The
# stored instance opens, names each, holds them as no value, and its download sends neither.
# Values read but never stored are recorded as nothing. Then the stored data set of a HART 5
# device holding a long tag entered (as a build that took it from a HART 7 device's document left
# it): the instance opens naming it, and its download writes everything else and ends True.
file(REMOVE_RECURSE "${FOLDER}")

include(${CMAKE_CURRENT_LIST_DIR}/ProjectRuns.cmake)

run(0)
# An attribute carries a tab only as a character reference.
set(tab "&#9")
string(APPEND tab ";")
set(DAMP_VALUE_value "NaN")
set(LONG_TAG_value "A${tab}B")
enter_stored(DAMP_VALUE LONG_TAG)

run(0 --no-upload --get-parameters "${FOLDER}/get.xml")
expect_match("${out}" "Message \\[HART-1\\]: The stored data set holds values their variables cannot take; each is held as no value and not written: DAMP_VALUE: The value is not a number \\(NaN\\)\\. LONG_TAG: The character U\\+0009 has no place in the field's character set \\(ISO Latin-1\\)\\.\n")
# The compare after it compares only what both sides hold: the device equals the data set.
expect_match("${out}" "The download left out command 22 \\(LONG_TAG was neither read from the device nor entered\\), command 34 \\(DAMP_VALUE was neither read from the device nor entered\\)\\.\n.*Download finished F[0-9]+: True\n--- requests the device received ---\n")
foreach(sent "34: 7F C0 00 00" "22: 41 09 42")
  string(FIND "${out}" "${sent}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the device received ${sent}:\n${out}")
  endif()
endforeach()
# Values the first run read but never stored (the primary variable, its current) are not
# recorded as read when the stored instance opens: they have no value.
file(READ "${FOLDER}/get.xml" got)
foreach(never "|PV;" "|PV_CURR;")
  string(FIND "${got}" "${never}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a value never stored is recorded: ${never}\n${got}")
  endif()
endforeach()
expect_match("${got}" "r\\|10\\|24(:[0-9A-F]+)?\\|MESSAGE;")
file(REMOVE_RECURSE "${FOLDER}")

run(0 --profile "${HART5_PROFILE}")
set(LONG_TAG_value "NEWLT")
set(LONG_TAG_entry "e|9|32|LONG_TAG;")
enter_stored(LONG_TAG)
run(0 --profile "${HART5_PROFILE}" --no-upload)
expect_match("${out}" "Message \\[HART-1\\]: The stored data set holds values their variables cannot take; each is held as no value and not written: LONG_TAG: No command of the device's revision \\(HART 5\\) writes it\\.\n")
expect_match("${out}" "Download finished F[0-9]+: True\n--- requests the device received ---\n17: [0-9A-F ]+\n")
foreach(never "The download sent nothing" "\n22: ")
  string(FIND "${out}" "${never}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the second run said or sent ${never}:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${FOLDER}")
