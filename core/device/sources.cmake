# The DTM variables of a data set: the variable helpers, the variable list, the audit-trail
# documents and the conversion of older data sets.
list(APPEND PANDEV_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AuditTrailGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangedVariablesText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DTMCompatibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DTMVariableAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterListDefinition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterListManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterListManager_AuditTrail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterListManager_Building.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterListManager_Judge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterListManager_Origins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterListManager_Values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShownValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StorableValue.cpp)
list(APPEND PANDEV_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AuditTrailGeneratorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DTMCompatibilityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DTMVariableAccessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ParameterListManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ParameterListBuildingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ShownValueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StorableValueTest.cpp)
list(APPEND PANDEV_CORE_DEPS platform_fdt platform_plinth CommandArgs PandevCommand PandevTables)
# Its helpers share names with another test file's, so it compiles on its own, not in a batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/ParameterListBuildingTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
