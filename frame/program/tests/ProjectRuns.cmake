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

# enter_stored(<name>...): gives each variable of the stored instance's data set the value
# ${name}_value, recorded as ${name}_kind (e, entered, when not set); a name without an entry gets
# ${name}_entry.
function(enter_stored)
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
  foreach(name ${ARGN})
    set(value "${${name}_value}")
    set(element "(fdt:name=\"${name}\"[^>]*>[^<]*<fdt:Value[^>]*>[^<]*<fdt:Variant[^>]*>[^<]*<fdt:[A-Za-z]+Data fdt:[a-z]+=\")[^\"]*")
    if(NOT data_set MATCHES "${element}")
      message(FATAL_ERROR "the stored data set holds no ${name}")
    endif()
    string(REGEX REPLACE "${element}" "\\1${value}" data_set "${data_set}")
    set(kind "${${name}_kind}")
    if(NOT kind)
      set(kind e)
    endif()
    # A text read carries the device's bytes after its size; the value given here has none.
    if(data_set MATCHES "[re]\\|[0-9]+\\|[0-9]+(:[0-9A-F]*)?\\|${name};")
      string(REGEX REPLACE "[re](\\|[0-9]+\\|[0-9]+)(:[0-9A-F]*)?(\\|${name};)" "${kind}\\1\\3" data_set "${data_set}")
    else()
      # A value the device never gave has no entry: the entry given as ${name}_entry is added.
      string(REPLACE "fdt:string=\"o1;" "fdt:string=\"o1;${${name}_entry}" data_set "${data_set}")
    endif()
  endforeach()
  file(WRITE "${FOLDER}/stored.xml" "${data_set}")
  execute_process(COMMAND base64 -w0 "${FOLDER}/stored.xml" OUTPUT_VARIABLE edited)
  string(STRIP "${edited}" edited)
  string(REPLACE "${encoded}" "${edited}" instance "${instance}")
  file(WRITE "${instance_file}" "${instance}")
endfunction()

