# cmake -DPROGRAM=<program> -DFOLDER=<project folder> -P KeptProject.cmake
# Two runs with the same --project: the main job makes the folder (mode 0700), stores the DTM
# instance there and keeps it; the next run opens that stored instance. Its upload refused at
# command 13 (the tag), the data set it prints still holds the tag and the long tag the first run
# stored, which a new instance would not.
file(REMOVE_RECURSE "${FOLDER}")

include(${CMAKE_CURRENT_LIST_DIR}/ProjectRuns.cmake)

run(0)
expect_match("${out}" "Opened \\[HART-1\\] PandevDtm.Main \\(new data set\\)\n.*Download finished F2: True\n.*Closed \\[HART-1\\]")
if(NOT EXISTS "${FOLDER}/HART-1.dtm.xml")
  message(FATAL_ERROR "the first run kept no stored instance in ${FOLDER}")
endif()
execute_process(COMMAND stat -c %a "${FOLDER}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT mode STREQUAL "700")
  message(FATAL_ERROR "the project folder was made with mode ${mode}, not 700")
endif()

run(1 upload --fault error)
expect_match("${out}" "Opened \\[HART-1\\] PandevDtm.Main \\(saved data set\\)\n.*Upload finished F1: False\n.*  TAG = \"SIM-7\"\n.*  LONG_TAG = \"SIM-7 simulated HART device\"\n")
if(NOT EXISTS "${FOLDER}/HART-1.dtm.xml")
  message(FATAL_ERROR "the second run did not keep the stored instance in ${FOLDER}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
