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
endfunction()

# pandev_tests(<name> SOURCES ... DEPS ... [LABELS ...] [TIMEOUT seconds])
#   One GoogleTest program per library, registered with CTest test by test, or as one test when
#   PANDEV_TESTS_PER_PROGRAM is on (CI: a sanitized program takes a second or two to start, which
#   one process per test pays hundreds of times). Its main comes from the test environment
#   (testing/), which every test runs in, as a new process would. LABELS adds labels to its
#   tests beside their layer's.
function(pandev_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pandev_testing GTest::gtest pandev_warnings)
  add_dependencies(${name} pandev_data)
  # TIMEOUT: seconds of wall time after which a hanging test fails.
  set(properties)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(PANDEV_TESTS_PER_PROGRAM)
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

# pandev_benchmark(<name> SOURCES ... DEPS ...): built when Google Benchmark is present, never run by CI.
function(pandev_benchmark name)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark pandev_warnings)
  add_dependencies(${name} pandev_data)
endfunction()
