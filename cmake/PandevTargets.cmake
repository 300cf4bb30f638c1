# The standard headers most of our sources include, parsed once for the whole build: every
# library reuses one precompiled header of them, every test program one that adds GoogleTest
# (about a third of a test file's compile time is spent in those headers). The code still
# includes what it uses; -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, and so does a
# build through ccache, which reuses no compile that reads a precompiled header (it reuses whole
# objects instead, which saves more on a rebuild).
set(PANDEV_PRECOMPILED_HEADERS <algorithm> <array> <cstdint> <filesystem> <functional> <map> <memory>
  <optional> <string> <string_view> <unordered_map> <utility> <vector>)

# pandev_precompiled(<target> <base> [LINK <libraries>] [HEADERS <headers>]): the target reuses
# the base's precompiled header of PANDEV_PRECOMPILED_HEADERS and HEADERS, made at the first call.
# The base has no code of its own and compiles with what every target of ours has (the
# warnings, the sanitizers) and LINK, so that its header fits all of them.
function(pandev_precompiled target base)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINK;HEADERS" ${ARGN})
  if(NOT TARGET ${base})
    # CMake makes a precompiled header only for a target with a source.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${base}.cpp CONTENT "// The precompiled header of ${base}.\n")
    add_library(${base} OBJECT ${CMAKE_BINARY_DIR}/${base}.cpp)
    target_link_libraries(${base} PRIVATE pandev_warnings ${ARG_LINK})
    target_precompile_headers(${base} PRIVATE ${PANDEV_PRECOMPILED_HEADERS} ${ARG_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${base})
endfunction()

# Every library and test program compiles its files in batches of PANDEV_UNITY_BATCH_SIZE (a
# unity build: each batch is one compile that includes its files). Most of a file's compile is
# spent in the headers it includes, so this spares parsing, and with g++ optimising, instantiating
# the same project and standard headers once per file: it takes a third of the time of one compile
# per file. Batches small enough leave parallel work for two cores and recompile a few files, not a
# whole target, after a change. 0 compiles each file on its own. So that any files can share a
# compile, names in an unnamed namespace are unique within their target (kComboBoxTraits, not
# kTraits). A file that cannot share a compile is set apart beside its target's call:
#   set_source_files_properties(<files> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set(PANDEV_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per compile in the libraries and test programs (0: one compile per file)")

function(pandev_unity target)
  if(PANDEV_UNITY_BATCH_SIZE GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PANDEV_UNITY_BATCH_SIZE})
  endif()
endfunction()

# pandev_library(<name> SOURCES ... [DEPS ...] [INCLUDE_ROOT <folder>])
#   A static library of one deliverable or stand-in; its folder's parent is its include root,
#   so code includes "com/Variant.h", "xml/Document.h", "PandevCommand/CXMLLoad.h". A library in
#   a subfolder of a part names the root above the part, so its includes name both
#   ("frame/host/FdtFrame.h").
function(pandev_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_INCLUDE_ROOT)
    set(parent ${ARG_INCLUDE_ROOT})
  else()
    get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()
  target_include_directories(${name} PUBLIC ${parent})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE pandev_warnings ${ARG_PRIVATE_DEPS})
  pandev_precompiled(${name} pandev_library_headers)
  pandev_unity(${name})
endfunction()

# No test runs for ever: a test that waits bounds its own wait and fails by name, and CTest ends
# whatever still hangs after these seconds of wall time (its own default, 1,500, would outlast
# CI): a whole test program (each share of it) when each program runs as one test, one test of a
# program otherwise, and each test of a folder's own (a run of a program). A test that needs
# longer says so (TIMEOUT).
set(PANDEV_PROGRAM_TIMEOUT 900)
set(PANDEV_TEST_TIMEOUT 300)

# pandev_tests(<name> SOURCES ... DEPS ... [LABELS ...] [TIMEOUT seconds] [SHARDS n] [COST seconds])
#   One GoogleTest program per library, registered with CTest test by test, or as one test when
#   PANDEV_TESTS_PER_PROGRAM is on (CI: a sanitized program takes a second or two to start, which
#   one process per test pays hundreds of times). Its main comes from the test environment
#   (testing/), which every test runs in, as a new process would. LABELS adds labels to its
#   tests beside their layer's. SHARDS n: a program whose tests take minutes runs as n CTest tests
#   of one share of its tests each (GoogleTest's sharding), so that they go side by side.
#   COST seconds: about how long the program (each share of it) runs in CI. CTest starts the
#   costliest tests first, but a fresh build tree has no times of an earlier run, and a test of
#   minutes started last runs on one core while the others idle.
function(pandev_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS;COST" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pandev_testing GTest::gtest pandev_warnings)
  add_dependencies(${name} pandev_data)
  pandev_precompiled(${name} pandev_test_headers LINK GTest::gtest HEADERS <gtest/gtest.h>)
  pandev_unity(${name})
  # For a check of the warnings alone (scripts/check-warnings.sh): the precompiled header is
  # still made, from a target of its own, and read by every batch.
  if(PANDEV_TESTS_SYNTAX_ONLY)
    target_compile_options(${name} PRIVATE -fsyntax-only)
  endif()
  # TIMEOUT: seconds of wall time after which a hanging test fails; without it, the bound of a
  # program's or a test's run below.
  set(properties)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  elseif(PANDEV_TESTS_PER_PROGRAM)
    list(APPEND properties TIMEOUT ${PANDEV_PROGRAM_TIMEOUT})
  else()
    list(APPEND properties TIMEOUT ${PANDEV_TEST_TIMEOUT})
  endif()
  if(ARG_COST AND PANDEV_TESTS_PER_PROGRAM)
    list(APPEND properties COST ${ARG_COST})
  endif()
  if(PANDEV_TESTS_PER_PROGRAM)
    list(APPEND properties PROCESSORS 2)
  endif()
  if(PANDEV_TESTS_PER_PROGRAM AND ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.${shard} COMMAND ${name})
      set_tests_properties(${name}.${shard} PROPERTIES ${properties}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  elseif(PANDEV_TESTS_PER_PROGRAM)
    add_test(NAME ${name} COMMAND ${name})
    if(properties)
      set_tests_properties(${name} PROPERTIES ${properties})
    endif()
  elseif(properties)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# pandev_test_slots([WAITING <tests>...]): the share of the machine each test of this folder takes
# when each program runs as one test (PANDEV_TESTS_PER_PROGRAM), which CI runs with two CTest
# slots a core (scripts/test.sh). A test that computes takes two slots, a core; one that spends
# most of its time waiting real seconds (a device that stays silent until the DTM gives up) takes
# one, so it runs beside two that compute and the core it would leave idle is not lost. Call it
# at the end of a folder whose tests are not made by pandev_tests, which gives its own two. It also
# bounds each test of the folder that names no TIMEOUT of its own.
function(pandev_test_slots)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${PANDEV_TEST_TIMEOUT})
    endif()
  endforeach()
  if(NOT PANDEV_TESTS_PER_PROGRAM)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "WAITING" ${ARGN})
  foreach(test IN LISTS ARG_WAITING)
    if(NOT test IN_LIST tests)
      message(FATAL_ERROR "pandev_test_slots: this folder has no test ${test}")
    endif()
  endforeach()
  foreach(test IN LISTS tests)
    if(test IN_LIST ARG_WAITING)
      set_tests_properties(${test} PROPERTIES PROCESSORS 1)
    else()
      set_tests_properties(${test} PROPERTIES PROCESSORS 2)
    endif()
  endforeach()
endfunction()

# pandev_benchmark(<name> SOURCES ... DEPS ...): built when Google Benchmark is present; CI builds
# each (pandev_benchmark_list) and starts it, but runs none.
function(pandev_benchmark name)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY PANDEV_BENCHMARK_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark pandev_warnings)
  add_dependencies(${name} pandev_data)
endfunction()

# pandev_benchmark_list(): after the last pandev_benchmark, the target `benchmarks` builds every
# benchmark program, and benchmarks.txt in the build tree names them, one a line, so that CI can
# start each; without Google Benchmark neither is made.
function(pandev_benchmark_list)
  get_property(programs GLOBAL PROPERTY PANDEV_BENCHMARK_PROGRAMS)
  if(NOT programs)
    file(REMOVE ${CMAKE_BINARY_DIR}/benchmarks.txt)
    return()
  endif()
  add_custom_target(benchmarks DEPENDS ${programs})
  list(JOIN programs "\n" lines)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks.txt CONTENT "${lines}\n")
endfunction()
