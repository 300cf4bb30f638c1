# data/ is laid out like the installed tree; copy it over the build root on every build so
# schema and table edits reach the tests without a reconfigure.
add_custom_target(pandev_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}
  COMMENT "Copying data/ beside the programs")
# An installed tree has the same shape: the programs in bin/, data/ laid over the prefix.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION . PATTERN .keep EXCLUDE)
