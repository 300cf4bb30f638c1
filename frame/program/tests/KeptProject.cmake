# cmake -DPROGRAM=<program> -DFOLDER=<project folder> -P KeptProject.cmake
# Two runs with the same --project: the main job makes the folder (mode 0700), stores the DTM
# instance there and keeps it; the next run opens that stored instance. Its upload refused at
# command 13 (the tag), the data set it prints still holds the tag and the long tag the first run
# stored, which a new instance would not.
file(REMOVE_RECURSE "${FOLDER}")

function(run expected_exit)
  execute_process(COMMAND "${PROGRAM}" --project "${FOLDER}" ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_exit)
    message(FATAL_ERROR "${ARGN}: exit code ${code}, expected ${expected_exit}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_match text regex)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "stdout does not match \"${regex}\":\n${text}")
  endif()
endfunction()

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
