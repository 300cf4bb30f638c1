# HART command processing: the request records, the command definitions with the choice of
# commands for variables, the protocol revision of the device, the packing of requests, the
# request queue with the command lists of the online actions, and the evaluation of responses.
list(APPEND PANDEV_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CommandDefinitionFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandEvaluator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandEvaluator_Response.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandEvaluator_Values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandSequencer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandSequencer_Lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandSequencer_Writes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldSize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenericCommandManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenericCommandManager_Choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenericCommandManager_Identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HART7Processing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HARTVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MethodEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineRequestEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteAccount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteMoves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail/FieldCharacterSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail/JoinKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail/RequestPacking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail/ShapeConversion.cpp)
list(APPEND PANDEV_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ChannelRoundTripTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandChoiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandListsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandSequencerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/GenericCommandManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HARTVersionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RequestPackingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RequestRecordsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ResponseEvaluationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ResponseStatusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ResponseValuesTest.cpp)
list(APPEND PANDEV_CORE_DEPS platform_com platform_plinth PandevCommand CommandArgs ZEBPDParameterAccess)
list(APPEND PANDEV_CORE_TEST_DEPS frame_host frame_channel frame_device)
# Its helpers share names with another test file's, so it compiles on its own, not in a batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/ResponseStatusTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
