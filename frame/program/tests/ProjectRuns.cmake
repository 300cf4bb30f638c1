# Included by the scripts that run the program more than once on one kept project folder.
# run(<expected exit> [args...]): runs PROGRAM with --project FOLDER and the args; out holds its
# stdout. expect_match(<text> <regex>): fails the script when the text does not match.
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
