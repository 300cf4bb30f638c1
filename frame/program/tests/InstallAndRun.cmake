# cmake -DBUILD_DIR=<build tree> -DPREFIX=<fresh prefix> -P InstallAndRun.cmake
# Installs the build into the prefix and runs the installed pandev-frame from another folder,
# without PANDEV_PROGRAM_FOLDER, so it finds its data as an installed copy would.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(expected bin/pandev-frame bin/PandevResources/9.xml XML/ServiceEntriesSchema.xml)
  if(NOT EXISTS "${PREFIX}/${expected}")
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=PANDEV_PROGRAM_FOLDER "${PREFIX}/bin/pandev-frame"
                WORKING_DIRECTORY "${PREFIX}/.."
                RESULT_VARIABLE ran OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the installed pandev-frame failed (${ran}):\n${output}\n${errors}")
endif()
string(FIND "${output}" "program folder: ${PREFIX}/bin\n" folder)
string(FIND "${output}" "Closed [HART-1]" closed)
if(folder EQUAL -1 OR closed EQUAL -1)
  message(FATAL_ERROR "the installed pandev-frame did not run the main job from its own folder:\n${output}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
