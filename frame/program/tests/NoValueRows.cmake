# cmake -DPROGRAM=<program> -DFOLDER=<project folder> -DROW=<row> -DPROFILES=<folder of profiles> -P NoValueRows.cmake
# What the data set holds as no value is no value on every road, and a device keeps its own
# identity: each row runs the main job on a kept project as a user would, and checks the last
# compare and what the device received.
file(REMOVE_RECURSE "${FOLDER}")
include(${CMAKE_CURRENT_LIST_DIR}/ProjectRuns.cmake)

# The last compare of the run is 1, and it ends 0.
function(expect_equal_at_last)
  string(REGEX MATCHALL "Compare result \\[HART-1\\]: [0-9]" compares "${out}")
  list(GET compares -1 last)
  if(NOT last STREQUAL "Compare result [HART-1]: 1")
    message(FATAL_ERROR "the last compare is \"${last}\":\n${out}")
  endif()
endfunction()

function(expect_lacks text)
  foreach(lack ${ARGN})
    string(FIND "${text}" "${lack}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the output holds \"${lack}\":\n${text}")
    endif()
  endforeach()
endfunction()

if(ROW STREQUAL "EnteredNaNAndCounterBeyondItsField")
  # A stored instance holding an entered NaN damping and a counter no device could send (a build
  # before stored -25536 for 40000): it opens naming both, and the frame's own edit cycle then
  # changes MESSAGE; neither value is ever written or refuses the change.
  run(0)
  set(DAMP_VALUE_value "NaN")
  set(CONFIG_CHANGE_COUNTER_value "-25536")
  set(CONFIG_CHANGE_COUNTER_kind "r")
  enter_stored(DAMP_VALUE CONFIG_CHANGE_COUNTER)
  run(0 --no-upload)
  expect_match("${out}" "The stored data set holds values their variables cannot take; each is held as no value and not written: [^\n]*CONFIG_CHANGE_COUNTER: [^\n]*DAMP_VALUE: The value is not a number \\(NaN\\)\\.\n")
  expect_match("${out}" "Set \\[HART-1\\] MESSAGE = \"WRITTEN BY PANDEV-FRAME\"\n.*--- requests the device received ---\n17: 5D 22 54 50 53 A0 ")
  expect_lacks("${out}" "The value was not taken" "MESSAGE: refused" "\n34: ")
  expect_equal_at_last()
elseif(ROW STREQUAL "CountryCodeOfTheFactory")
  # A device whose country code reads "00" (4848): its stored instance opens without a word, takes
  # the frame's MESSAGE, and the download writes the device's own code back.
  run(0 --profile "${PROFILES}/country-00.xml")
  run(0 --profile "${PROFILES}/country-00.xml" --no-upload)
  expect_match("${out}" "Set \\[HART-1\\] MESSAGE = \"WRITTEN BY PANDEV-FRAME\"\n.*--- requests the device received ---\n17: [^\n]*\n(.*\n)*31/513: 30 30 [0-9A-F]+\n")
  expect_lacks("${out}" "names no two letters" "was neither read from the device nor entered")
  expect_equal_at_last()
elseif(ROW STREQUAL "Hart5LongTagEntered")
  # A HART 5 instance once given a long tag: named once as its set opens, and every later main
  # job ends with the device equal to the data set.
  run(0 --profile "${PROFILES}/hart5.xml")
  set(LONG_TAG_value "NEWLT")
  set(LONG_TAG_entry "e|9|32|LONG_TAG;")
  enter_stored(LONG_TAG)
  foreach(again 1 2)
    run(0 --profile "${PROFILES}/hart5.xml")
    expect_lacks("${out}" "\n22: ")
    expect_equal_at_last()
  endforeach()
elseif(ROW STREQUAL "ProjectDefinitionsFile")
  # The command editor's saved file in the project: the upload still reads the long tag (20), and
  # the compare does not compare the device's running clock.
  run(0 page 120 --save)
  run(0)
  expect_match("${out}" "LONG_TAG = \"SIM-7 simulated HART device\"\n")
  expect_equal_at_last()
elseif(ROW STREQUAL "Hart7ProjectInFrontOfHart5")
  # A stored HART 7 project opened in front of a HART 5 device: the upload makes what the HART 5
  # device does not give no value, the long tag among them.
  run(0)
  run(0 --profile "${PROFILES}/hart5.xml" --get-parameters "${FOLDER}/get.xml")
  expect_match("${out}" "Upload finished F[0-9]+: True\n")
  expect_lacks("${out}" "LONG_TAG = \"SIM-7 simulated HART device\"")
  expect_equal_at_last()
  file(READ "${FOLDER}/get.xml" got)
  expect_lacks("${got}" "|LONG_TAG;" "|MAX_NUM_DEV_VARIABLES;" "|MFR_ID_CODE;")
else()
  message(FATAL_ERROR "no row ${ROW}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
