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
#   One GoogleTest program per library, registered with CTest test by test.
function(pandev_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main pandev_warnings)
  add_dependencies(${name} pandev_data)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "PANDEV_PROGRAM_FOLDER=${CMAKE_BINARY_DIR}/bin")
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
