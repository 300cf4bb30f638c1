# cmake -DBUILD_DIR=<build tree> -DPREFIX=<fresh prefix> -DWORK=<fresh folder> -P InstallAndRunSetup.cmake
# Installs the build into the prefix and runs the three installed setup programs from another
# folder against a temporary "ProgramData", "ProgramFiles" and registry: AfterSetup fills the data
# folder, Upraise asks its three grants (with a PATH that holds no access-list tool, so nothing is
# ever granted), SetupSweeper empties the data folder, and AfterSetup run again fails at the copy.
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(program Upraise AfterSetup SetupSweeper pandev-frame)
  if(NOT EXISTS "${PREFIX}/bin/${program}")
    message(FATAL_ERROR "not installed: bin/${program}")
  endif()
endforeach()

set(product "${WORK}/ProgramFiles/ZEB Plantwise/Designwise/DTM/Kestrin DTM")
set(data "${WORK}/ProgramData/ZEB/Tavra/Kestrin DTM/ServiceEntries")
file(WRITE "${product}/xml/ServiceEntries.xml" "<ServiceEntries/>\n")
file(MAKE_DIRECTORY "${WORK}/ProgramData" "${WORK}/registry")
set(environment ProgramData=${WORK}/ProgramData "ProgramFiles=${WORK}/ProgramFiles"
    PANDEV_REGISTRY_DIR=${WORK}/registry PANDEV_DEBUG_OUTPUT=1)

# run(<program> <expected exit code> <expected text on stderr> [extra environment...])
function(run program expected_exit expected_err)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} ${ARGN} "${PREFIX}/bin/${program}"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${expected_err}" found)
  if(NOT ran EQUAL expected_exit OR found EQUAL -1)
    message(FATAL_ERROR "the installed ${program} ended with ${ran} (expected ${expected_exit}, "
                        "with \"${expected_err}\"):\n${out}\n${err}")
  endif()
endfunction()

run(AfterSetup 0 "WM_SETTINGCHANGE Environment")
if(NOT EXISTS "${data}/ServiceEntries.xml" OR EXISTS "${product}/xml/ServiceEntries.xml")
  message(FATAL_ERROR "AfterSetup did not move the service entries into ${data}")
endif()
file(READ "${WORK}/registry/registry.txt" registry)
string(FIND "${registry}" "\"ServiceEntriesPath\"=expand_sz:" variable)
if(variable EQUAL -1)
  message(FATAL_ERROR "AfterSetup did not write the machine variable:\n${registry}")
endif()

run(Upraise 0 "UpraiseUtility::Pandev:/C icacls \"%PROGRAMDATA%\\ZEB\\Tavra\\VarnelDTM \"" PATH=${WORK}/no-tools)

run(SetupSweeper 0 "")
if(EXISTS "${data}/ServiceEntries.xml" OR NOT IS_DIRECTORY "${data}")
  message(FATAL_ERROR "SetupSweeper did not empty ${data}")
endif()

run(AfterSetup 1 "AfterSetup: CopyFile failed: File not found")
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
