# pandev_library(<name> SOURCES ... [DEPS ...])
#   A static library of one deliverable or stand-in; its folder is its include root's parent,
#   so code includes "com/Variant.h", "xml/Document.h", "PandevCommand/CXMLLoad.h".
function(pandev_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${parent})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE pandev_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# pandev_tests(<name> SOURCES ... DEPS ...)
#   One GoogleTest program per library, registered with CTest test by test. Its main comes
#   from the test environment (testing/), which every test runs in.
function(pandev_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pandev_testing GTest::gtest pandev_warnings)
  add_dependencies(${name} pandev_data)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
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
