# HART command processing: the protocol revision of the device.
list(APPEND PANDEV_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/HARTVersion.cpp)
list(APPEND PANDEV_CORE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HARTVersionTest.cpp)
list(APPEND PANDEV_CORE_DEPS platform_com)
