# What a user types, picks or drags is what is written, or the write is refused with a message
# that names the field. Each row runs with the trace and checks the page, the bytes sent (the
# trace's requests) and the data set printed after the steps.
#
# typed_value(NAME ARGS <page and steps, separated by |> MATCH <regex over the output>
#             [LACKS <text never shown>] [NOT_SENT <commands that must not go on the wire>]
#             [PROFILE <elements of a revision 7 profile>])
set(typed_value_profiles ${CMAKE_CURRENT_BINARY_DIR}/typed-values)
function(typed_value name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "ARGS;MATCH;LACKS;NOT_SENT;PROFILE" "")
  set(extra "")
  if(row_NOT_SENT)
    list(APPEND extra "-DEXPECT_NOT_SENT=${row_NOT_SENT}")
  endif()
  if(DEFINED row_LACKS)
    list(APPEND extra "-DEXPECT_OUT_LACKS=${row_LACKS}")
  endif()
  set(profile "")
  if(row_PROFILE)
    set(file ${typed_value_profiles}/${name}.xml)
    file(WRITE ${file} "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n  ${row_PROFILE}\n</SimulatedHartDevice>\n")
    set(profile "|--profile|${file}")
  endif()
  pandev_frame_run_test(TypedValue.${name} -DARGS_SEPARATOR=| "-DARGS=--trace|page|${row_ARGS}${profile}|--data-set"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_MATCH}" ${extra})
endfunction()

# A decimal comma is no thousands separator: "7,5" as the damping and "1,5" as the upper range
# value are refused, naming the field, and nothing is sent; the data set keeps the device's values.
typed_value(ParameterizationRefusesADampingWithAComma
  ARGS "105|--type|txtDamping=7,5|--press|Apply"
  MATCH "--- --press Apply ---\n.*Message \\[Configuration\\]: The damping must be a number that fits a single-precision float\\.\n.*--- data set ---\n.*\n  DAMP_VALUE = 0\n"
  NOT_SENT 34)
typed_value(ParameterizationRefusesAnUpperRangeValueWithAComma
  ARGS "105|--type|txtUpperRange=1,5|--press|Apply"
  MATCH "--- --press Apply ---\n.*Message \\[Configuration\\]: The upper range value must be a number that fits a single-precision float\\.\n.*--- data set ---\n.*\n  UPPER_RANGE_VALUE = 100 %\n"
  NOT_SENT 35)
typed_value(ConfigurationRefusesADampingWithAComma
  ARGS "102|--type|txtDamping=7,5|--press|OK"
  MATCH "--- --press OK ---\n.*Message \\[Configuration\\]: The damping must be a number that fits a single-precision float\\.\n.*--- data set ---\n.*\n  DAMP_VALUE = 0\n")
# The point is written as typed.
typed_value(ParameterizationWritesADampingWithAPoint
  ARGS "105|--type|txtDamping=7.5|--press|Apply"
  MATCH "commandNumber=\"34\"><Data byteArray=\"40F00000\"/>.*--- data set ---\n.*\n  DAMP_VALUE = 7\\.5\n")

# Designed screens and the parameter list take a typed number as the user means it or refuse it,
# naming the field: "0x10" is no upper range value of 0, "-5" no final assembly number of 0, "1e39"
# no damping of the largest single; nothing goes out for them.
set(typed_value_range_screen ${CMAKE_CURRENT_SOURCE_DIR}/SetRangeScreen.xml)
typed_value(ScreenRefusesAHexPrefixedUpperRangeValue
  ARGS "1000|--screen|${typed_value_range_screen}|--type|URV=0x10|--press|Write"
  MATCH "--- data set ---\n.*\n  UPPER_RANGE_VALUE = 100 %\n.*--- page ---\n.*TextBox URV \"0x10\".*The value could not be converted: UPPER_RANGE_VALUE: The text \\\\\"0x10\\\\\" is not a number"
  NOT_SENT 35)
typed_value(ListRefusesANegativeFinalAssemblyNumber
  ARGS "112|--cell|VariableTable:33:6=-5|--press|Apply|--answer|no"
  MATCH "Message: The value is not valid for this parameter\\. FINAL_ASSY_NUMBER: The value -5 lies outside 0 to 16777215\\.\n.*--- data set ---\n.*\n  FINAL_ASSY_NUMBER = 1\n"
  NOT_SENT 19)
typed_value(ListRefusesADampingBeyondTheSingles
  ARGS "112|--cell|VariableTable:9:6=1e39|--tick|DAMP_VALUE|--press|Write"
  MATCH "Message: The value is not valid for this parameter\\. DAMP_VALUE: The value 1e39 does not fit a single-precision float\\.\n.*commandNumber=\"34\"><Data byteArray=\"00000000\"/>.*--- data set ---\n.*\n  DAMP_VALUE = 0\n"
  LACKS "7F7FFFFF")
# The list's Apply refuses what its Write refuses: a final assembly number beyond three bytes.
typed_value(ListApplyRefusesAFinalAssemblyNumberBeyondThreeBytes
  ARGS "112|--cell|VariableTable:33:6=16777216|--press|Apply|--answer|no|--download"
  MATCH "FINAL_ASSY_NUMBER: The value 16777216 lies outside 0 to 16777215\\.\n.*Download finished F[0-9]+: True\n.*--- data set ---\n.*\n  FINAL_ASSY_NUMBER = 1\n")

# The compare page: units 57 and 150 both read "%". The device's 150, selected and dragged onto
# the data set (whose range unit was never read: the device refused its first 15), is applied as
# 150, not as 57, the first code of that text.
typed_value(CompareCarriesTheCodeOfADraggedUnit
  PROFILE "<Range units=\"150\"/><Commands refused=\"15:16@1\"/>"
  ARGS "107|--press|Read|--rows|DevDataTable:PV_RANGE_UNITS_CODE|--drag|DevDataTable>InstDataTable|--press|Apply"
  MATCH "--- --rows DevDataTable:PV_RANGE_UNITS_CODE ---\n.*--- data set ---\n.*\n  PV_RANGE_UNITS_CODE = 150 \\(%\\)\n"
  LACKS "PV_RANGE_UNITS_CODE = 57")
# A selection names a grid of the page and rows it has.
pandev_frame_run_test(PageRefusesRowsAGridLacks -DARGS=page,107,--rows,DevDataTable:NO_SUCH_ROW -DEXPECT_EXIT=2
  "-DEXPECT_ERR=--rows takes a grid of the page and rows of it, GRID:FIRST[:LAST]: DevDataTable:NO_SUCH_ROW")

# The loop test page: a current typed key by key with a leading zero is the current fixed (12.5
# and 10 mA), not one the other field's rule made of a shorter text (2.51 and 1 mA).
set(typed_value_current_012.5 41480000)
set(typed_value_current_010 41200000)
foreach(current 012.5 010)
  typed_value(LoopTestFixesATypedCurrentWithALeadingZero_${current}
    ARGS "106|--click|optConstant(0)|--type|txtPVCurrent=${current}|--press|Apply"
    MATCH "--- --press Apply ---\n.*commandNumber=\"40\"><Data byteArray=\"${typed_value_current_${current}}\"/>")
endforeach()

# 1899-12-30 is no date a user can give a HART date field: picked on the configuration pages (the
# date of the last change, the clock's date), in the parameter list or on a designed screen it is
# refused by name, and nothing carries it (18 and 89 never go out as day 0, month 0).
set(typed_value_day_zero "The date 1899-12-30 lies outside the years 1900 to 2155 that a HART date holds\\.")
typed_value(ParameterizationRefusesTheDayBefore1900
  ARGS "105|--click|cmbDate|--pick|MonthView1=1899-12-30|--press|Apply"
  MATCH "--- --press Apply ---\nMessage \\[Configuration\\]: DATE: ${typed_value_day_zero}\n.*--- data set ---\n.*\n  DATE = 2024-01-01\n"
  NOT_SENT 18)
typed_value(ParameterizationRefusesTheDayBefore1900AsTheClocksDate
  ARGS "105|--pick|DTPRealDate=1899-12-30|--press|Apply"
  MATCH "--- --press Apply ---\nMessage \\[Configuration\\]: CURRENT_DATE: ${typed_value_day_zero}\n.*--- data set ---\n.*\n  CURRENT_DATE = 1900-01-01\n"
  NOT_SENT 89)
typed_value(ConfigurationKeepsNoDayBefore1900InTheDataSet
  ARGS "102|--click|cmbDate|--pick|MonthView1=1899-12-30|--press|OK"
  MATCH "--- --press OK ---\nMessage \\[Configuration\\]: DATE: ${typed_value_day_zero}\n.*--- data set ---\n.*\n  DATE = 2024-01-01\n")
typed_value(ListRefusesTheDayBefore1900
  ARGS "112|--cell|VariableTable:10:6=1899-12-30|--press|Apply|--answer|no"
  MATCH "Message: The value is not valid for this parameter\\. DATE: ${typed_value_day_zero}\n.*--- data set ---\n.*\n  DATE = 2024-01-01\n")
set(typed_value_example_screen ${CMAKE_SOURCE_DIR}/data/Examples/Example_app.xml)
typed_value(ScreenRefusesTheDayBefore1900
  ARGS "1000|--screen|${typed_value_example_screen}|--click|D1|--pick|MV_D1=1899-12-30|--press|Write"
  MATCH "--- data set ---\n.*\n  DATE = 2024-01-01\n.*--- page ---\n.*The value could not be converted: DATE: ${typed_value_day_zero}"
  LACKS "byteArray=\"000000\"")

# The loop test page showing no current ("-/-": the device answers NaN): Constant and Apply fix no
# current and leave no fixed-current mode (a 40 of 0); the user is told, and nothing is sent.
typed_value(LoopTestFixesNoCurrentItDoesNotShow
  PROFILE "<Range upper=\"NaN\"/>"
  ARGS "106|--click|optConstant(0)|--press|Apply"
  MATCH "--- --press Apply ---\nMessage \\[Loop test and trim\\]: Loop current in mA: \"-/-\" is no current to fix\\. Nothing was sent\\.\n"
  NOT_SENT 40)
