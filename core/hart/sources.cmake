# HART command processing: the request records, the command definitions with the choice of
# commands for variables, and the protocol revision of the device.
list(APPEND PANDEV_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CommandDefinitionFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenericCommandManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenericCommandManager_Choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenericCommandManager_Identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HARTVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MethodEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineRequestEntry.cpp)
list(APPEND PANDEV_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandChoiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/GenericCommandManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HARTVersionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RequestRecordsTest.cpp)
list(APPEND PANDEV_CORE_DEPS platform_com platform_plinth PandevCommand CommandArgs ZEBPDParameterAccess)
list(APPEND PANDEV_CORE_TEST_DEPS frame_lib)
