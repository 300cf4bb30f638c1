# The parameter manager and the single data access of the frame.
list(APPEND PANDEV_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DefaultDocumentText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandedDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InvokeIdParameterHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_Actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_ConfigData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_DataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_DataSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_DeviceStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_Documentation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_Evaluation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_ImportExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_Online.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_Operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_Responses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_SingleDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterManager_Startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleDataAccess_Answers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleDataAccessEntry.cpp)
list(APPEND PANDEV_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/CompareAndCancelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DataAccessErrorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DataAccessOnlineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DataAccessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DataSetExchangeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DefinitionChangeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DefinitionShapeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceStatusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceTypeAndParentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DocumentationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HandedDataSetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ImportExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LettingGoTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OnlineEngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OnlineEvidenceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OnlineOperationsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RandomDocumentsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ParameterObjectsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SingleDataAccessOnlineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WriteMovesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WriteRoadsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SingleDataAccessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StartupTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateCopyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TwoClientsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UploadDownloadTest.cpp)
list(APPEND PANDEV_CORE_DEPS platform_plinth platform_dataaccess PandevComm PandevCommand PandevTables CommandArgs
  ZEBPDAccessInformation ZEBPDParameterAccess ZEBPDFunctionAccess)
# Its helper hides a function of the same name that other test files call, so it compiles on its
# own, not in a batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/ImportExportTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
