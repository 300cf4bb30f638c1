# Trace, service entries, system facts and the general tools of the DTM library.
list(APPEND PANDEV_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GetOSName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemoryCount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PandevResources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PandevTools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegManagement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceEntriesCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnusedFileNotices.cpp)
list(APPEND PANDEV_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/MemoryCountTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PandevToolsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RegManagementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SystemFactsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TraceTest.cpp)
list(APPEND PANDEV_CORE_DEPS platform_com platform_os PDServEntries)
# The DTM object, its function catalogue, device types and FDT channel.
list(APPEND PANDEV_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DefinitionTemplates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionManager_Lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionManager_UserAndPaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HARTChannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Main_Interfaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypeManager.cpp)
list(APPEND PANDEV_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FunctionManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HARTChannelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MainTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TypeManagerTest.cpp)
list(APPEND PANDEV_CORE_DEPS platform_plinth platform_dataaccess platform_fdt PandevComm StreamPort ScreenPlan PandevCommand PandevTables)
list(APPEND PANDEV_CORE_TEST_DEPS frame_host plinth_test_support)
