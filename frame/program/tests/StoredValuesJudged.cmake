# cmake -DPROGRAM=<program> -DFOLDER=<project folder> -P StoredValuesJudged.cmake
# A stored data set holding values no user could have entered (a file an older build wrote, or
# one edited by hand): a damping of NaN and a long tag with a tab, both recorded as entered. The
# stored instance opens, names each, holds them as no value, and its download sends neither.
# Values read but never stored are recorded as nothing.
file(REMOVE_RECURSE "${FOLDER}")

include(${CMAKE_CURRENT_LIST_DIR}/ProjectRuns.cmake)

run(0)
set(instance_file "${FOLDER}/HART-1.dtm.xml")
file(READ "${instance_file}" instance)
if(NOT instance MATCHES "<Property name=\"DtmDataSet\">([^<]*)<")
  message(FATAL_ERROR "the first run stored no data set:\n${out}")
endif()
set(encoded "${CMAKE_MATCH_1}")
file(WRITE "${FOLDER}/stored.b64" "${encoded}")
execute_process(COMMAND base64 -d "${FOLDER}/stored.b64" OUTPUT_VARIABLE data_set RESULT_VARIABLE decoded)
if(NOT decoded EQUAL 0)
  message(FATAL_ERROR "the stored data set is no Base64 text")
endif()
# An attribute carries a tab only as a character reference.
set(tab "&#9")
string(APPEND tab ";")
set(DAMP_VALUE_value "NaN")
set(LONG_TAG_value "A${tab}B")
foreach(name DAMP_VALUE LONG_TAG)
  set(value "${${name}_value}")
  set(element "(fdt:name=\"${name}\"[^>]*>[^<]*<fdt:Value[^>]*>[^<]*<fdt:Variant[^>]*>[^<]*<fdt:[A-Za-z]+Data fdt:[a-z]+=\")[^\"]*")
  if(NOT data_set MATCHES "${element}")
    message(FATAL_ERROR "the stored data set holds no ${name}")
  endif()
  string(REGEX REPLACE "${element}" "\\1${value}" data_set "${data_set}")
  string(REGEX REPLACE "[re](\\|[0-9]+\\|[0-9]+\\|${name};)" "e\\1" data_set "${data_set}")
endforeach()
file(WRITE "${FOLDER}/stored.xml" "${data_set}")
execute_process(COMMAND base64 -w0 "${FOLDER}/stored.xml" OUTPUT_VARIABLE edited)
string(STRIP "${edited}" edited)
string(REPLACE "${encoded}" "${edited}" instance "${instance}")
file(WRITE "${instance_file}" "${instance}")

run(1 --no-upload --get-parameters "${FOLDER}/get.xml")
expect_match("${out}" "Message \\[HART-1\\]: The stored data set holds values their variables cannot take; each is held as no value and not written: DAMP_VALUE: The value is not a number \\(NaN\\)\\. LONG_TAG: The character U\\+0009 has no place in the field's character set \\(ISO Latin-1\\)\\.\n")
# The compare after it finds the device unlike the values held as none.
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
expect_match("${got}" "r\\|10\\|24\\|MESSAGE;")
file(REMOVE_RECURSE "${FOLDER}")
