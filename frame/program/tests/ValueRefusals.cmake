# Values a HART field cannot carry as written, through the program as a user enters them: each is
# refused before anything is sent (where a row names the commands, checked on the wire: the
# trace's requests), the user reads which variable and why, and the data set printed after the
# refusal still holds what the device gave it.
#
# value_refusal(NAME ARGS <page and steps, separated by |> MATCH <regex over the page and the
#               data set> LACKS <text the refusal must not show>
#               [NOT_SENT <commands that must not go on the wire, by the trace's requests>])
function(value_refusal name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "ARGS;MATCH;LACKS;NOT_SENT" "")
  set(wire "")
  set(trace "")
  if(row_NOT_SENT)
    set(wire "-DEXPECT_NOT_SENT=${row_NOT_SENT}")
    set(trace "|--trace")
  endif()
  pandev_frame_run_test(ValueRefusal.${name} -DARGS_SEPARATOR=| "-DARGS=page|${row_ARGS}|--data-set${trace}"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_MATCH}" "-DEXPECT_OUT_LACKS=${row_LACKS}" ${wire})
endfunction()

# A clock date after 2155: refused as it is entered, on the online parameterization page (Apply)
# and in the parameter list (Write and Apply alike).
value_refusal(ParameterizationRefusesAClockDateAfter2155
  ARGS 105|--pick|DTPRealDate=2156-01-01|--press|Apply
  MATCH "--- --press Apply ---\n.*Error \\[HART-1\\]: The value was not taken: CURRENT_DATE: The date 2156-01-01 lies outside the years 1900 to 2155 that a HART date holds\\.\n--- data set ---\n.*\n  CURRENT_DATE = 1900-01-01\n.*DTPicker DTPRealDate \"1/1/2156\".*lblStatus \"The configuration was not written to the device\\. The value was not taken: CURRENT_DATE: The date 2156-01-01 lies outside the years 1900 to 2155 that a HART date holds\\.\""
  LACKS "The configuration was written to the device."
  NOT_SENT 89)
value_refusal(ListWriteRefusesAClockDateAfter2155
  ARGS 112|--cell|VariableTable:8:6=2156-01-01|--tick|CURRENT_DATE|--press|Write|--answer|no
  MATCH "--- data set ---\n.*\n  CURRENT_DATE = 1900-01-01\n.*lblStatus \"Nothing was sent: command 89: CURRENT_DATE: The date 2156-01-01 lies outside the years 1900 to 2155 that a HART date holds\\. The device access failed\\.\""
  LACKS "HARTComm.CallTransaction"
  NOT_SENT 89)
value_refusal(ListApplyRefusesAClockDateAfter2155
  ARGS 112|--cell|VariableTable:8:6=2156-01-01|--press|Apply|--answer|no
  MATCH "--- --press Apply ---\nError \\[HART-1\\]: The value was not taken: CURRENT_DATE: The date 2156-01-01 lies outside the years 1900 to 2155 that a HART date holds\\.\n.*--- data set ---\n.*\n  CURRENT_DATE = 1900-01-01\n.*lblStatus \"The changed values were not applied\\. \""
  LACKS "The changed values were applied to the data set.")
# Texts their fields cannot carry: a long tag of 40 characters in the list (the Read after the
# refused Write shows the device's own), the euro sign in the long tag (ISO Latin-1) on the
# online parameterization page, where the data set refuses it as it is given.
value_refusal(ListWriteRefusesATextLongerThanItsField
  ARGS 112|--cell|VariableTable:37:6=LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL|--tick|LONG_TAG|--press|Write|--press|Read
  MATCH "--- data set ---\n.*\n  LONG_TAG = \"SIM-7 simulated HART device\"\n.*\\| LONG_TAG \\|[^\n]*\\| SIM-7 simulated HART device \\|\n"
  LACKS "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL |")
value_refusal(ParameterizationRefusesTheEuroSignInTheLongTag
  ARGS "105|--type|txtLongTag=€ 100|--press|Apply"
  MATCH "--- data set ---\n.*\n  LONG_TAG = \"SIM-7 simulated HART device\"\n.*lblStatus \"The configuration was not written to the device\\. The value was not taken: LONG_TAG: The character \\\\\"€\\\\\" has no place in the field's character set \\(ISO Latin-1\\)\\.\""
  LACKS "The configuration was written to the device."
  NOT_SENT 22)
# A device holding the largest single as damping and NaN as upper range value: a write of another
# field goes out and nothing is refused for the values the user left alone.
set(value_refusal_special ${CMAKE_CURRENT_BINARY_DIR}/value-refusals-special.xml)
file(WRITE ${value_refusal_special}
  "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n"
  "  <Range upper=\"NaN\" damping=\"3.4028235e38\"/>\n  <Transducer upperLimit=\"INF\"/>\n</SimulatedHartDevice>\n")
value_refusal(ParameterizationWritesBesideValuesLeftAsTheDeviceHoldsThem
  ARGS 105|--profile|${value_refusal_special}|--type|txtMessage=OTHER|--press|Apply
  MATCH "--- data set ---\n.*\n  MESSAGE = \"OTHER\"\n.*\n  UPPER_RANGE_VALUE = -/-\n.*\n  DAMP_VALUE = 3\\.402823E\\+38\n.*lblStatus \"The configuration was written to the device\\.\""
  LACKS "fits a single-precision float")
value_refusal(ListWritesBesideValuesLeftAsTheDeviceHoldsThem
  ARGS 112|--profile|${value_refusal_special}|--cell|VariableTable:43:6=OTHER|--tick|MESSAGE|--tick|DAMP_VALUE|--tick|UPPER_RANGE_VALUE|--press|Write
  MATCH "--- data set ---\n.*\n  MESSAGE = \"OTHER\"\n.*lblStatus \"The device access ended successfully\\.\""
  LACKS "Some values are not valid")
