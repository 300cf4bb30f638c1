# cmake -DPROGRAM=<pandev-frame> -DFOLDER=<project> -DFILE=<name under DTM/HART> -DSETUP=<a|b|...>
#       -DEDIT=<a|b|...> -DMINE=<text> -P HeldFileSave.cmake
# An editor whose save meets its file held by another program (flock, as `flock -s FILE sleep 8`
# would hold it) keeps its page open with its work and ends the run non-zero: the set-up run writes
# the file, the edit run changes it under the held lock, says once that the definitions were not
# saved (the close's Yes to its one question meets the same refusal, not told again), the page
# stays open with its DTM, and the file stays as the set-up wrote it.
function(run_program output_file expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_FILE "${output_file}" ERROR_VARIABLE err)
  if(NOT code EQUAL expected)
    file(READ "${output_file}" out)
    message(FATAL_ERROR "exit code ${code} (expected ${expected}), stderr:\n${err}\nstdout:\n${out}")
  endif()
endfunction()

string(REPLACE "|" ";" setup_args "${SETUP}")
string(REPLACE "|" ";" edit_args "${EDIT}")
file(REMOVE_RECURSE "${FOLDER}")
run_program("${FOLDER}.setup.txt" 0 "${PROGRAM}" --project "${FOLDER}" ${setup_args})
set(target "${FOLDER}/DTM/HART/${FILE}")
if(NOT EXISTS "${target}")
  message(FATAL_ERROR "the set-up run wrote no ${target}")
endif()
file(READ "${target}" before)

find_program(FLOCK flock REQUIRED)
run_program("${FOLDER}.edit.txt" 1 "${FLOCK}" -s "${target}" "${PROGRAM}" --project "${FOLDER}" ${edit_args})
file(READ "${FOLDER}.edit.txt" out)
set(not_saved "Message: The file is in use by another program. The definitions were not saved.\n")
if(NOT out MATCHES "--- --save ---\n(.*\n)?${not_saved}.*--- close page ---\n[^\n]*Do you want to save them\\? -> 6\nError \\[HART-1\\]: the page [^\n]* refused its release; it stays open\n")
  message(FATAL_ERROR "the refused save did not keep the page open:\n${out}")
endif()
string(REGEX MATCHALL "The definitions were not saved\\." told "${out}")
string(REGEX MATCHALL "Do you want to save them\\?" asked "${out}")
list(LENGTH told told)
list(LENGTH asked asked)
if(NOT told EQUAL 1 OR NOT asked EQUAL 1)
  message(FATAL_ERROR "the refusal was told ${told} times and the question asked ${asked} times, not once each:\n${out}")
endif()
if(out MATCHES "Closed \\[HART-1\\]")
  message(FATAL_ERROR "the DTM closed with the page's unsaved work:\n${out}")
endif()
file(READ "${target}" after)
if(NOT after STREQUAL before OR after MATCHES "${MINE}")
  message(FATAL_ERROR "the held file changed:\n${after}")
endif()
message(STATUS "the page stayed open and ${FILE} stayed as it was")
