# Every online action of a page, through the program as a user runs it: against a device that
# refuses the command the action needs, the page ends showing the failure and no success text;
# against a good device the same steps end in success. A refusing device is the page's device
# (the built-in one, or the base profile) with the command not implemented.
#
# online_outcome(NAME ARGS <page and steps, separated by |> REFUSED <commands> [BASE <profile>]
#                FAILED <regex after the refusal> SUCCESS_TEXT <text only a success shows>
#                SUCCEEDED <regex after success> [DATA_SET [KEPT <regex>]])
#
# With DATA_SET the program prints the data set after the page, and what changed in it since the
# page opened: after the refusal nothing did, unless KEPT names what the page stores whatever the
# device says (the values its own reads brought).
set(online_outcome_profiles ${CMAKE_CURRENT_BINARY_DIR}/online-outcomes)
set(online_outcome_plain
  "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n</SimulatedHartDevice>\n")
function(online_outcome name)
  cmake_parse_arguments(PARSE_ARGV 1 row "DATA_SET" "ARGS;REFUSED;BASE;FAILED;SUCCESS_TEXT;SUCCEEDED;KEPT" "")
  if(row_DATA_SET)
    string(APPEND row_ARGS "|--data-set-changes")
    if(NOT DEFINED row_KEPT)
      set(row_KEPT "  none\n")
    endif()
    string(APPEND row_FAILED ".*\n--- data set changes ---\n${row_KEPT}")
  endif()
  if(row_BASE)
    file(READ ${row_BASE} base)
    set(good_profile "|--profile|${row_BASE}")
  else()
    set(base "${online_outcome_plain}")
    set(good_profile "")
  endif()
  string(REPLACE "</SimulatedHartDevice>" "  <Commands notImplemented=\"${row_REFUSED}\"/>\n</SimulatedHartDevice>"
         refusing "${base}")
  set(profile ${online_outcome_profiles}/${name}.xml)
  file(WRITE ${profile} "${refusing}")
  pandev_frame_run_test(OnlineOutcome.${name}.Refused -DARGS_SEPARATOR=| "-DARGS=page|${row_ARGS}|--profile|${profile}"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_FAILED}" "-DEXPECT_OUT_LACKS=${row_SUCCESS_TEXT}")
  pandev_frame_run_test(OnlineOutcome.${name}.Succeeds -DARGS_SEPARATOR=| "-DARGS=page|${row_ARGS}${good_profile}"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_SUCCEEDED}")
endfunction()

# Diagnosis: the additional status (48), the self test (41, confirmed) and the master reset (42).
online_outcome(DiagnosisReadsTheStatus ARGS 104|--click|cmdReadStatus REFUSED 48
  FAILED "txtState \"[^\"]*Response code 64: Command not implemented[^\"]*The additional device status could not be read"
  SUCCESS_TEXT "The additional device status was read"
  SUCCEEDED "txtState \"[^\"]*The additional device status was read"
  DATA_SET KEPT "  PV_PER_RANGE: 0 -> 50\n  ZEB_VALUE_ORIGINS: [^\n]*\n--- save")
online_outcome(DiagnosisRunsTheSelfTest ARGS 104|--click|cmdSelfTest REFUSED 41
  FAILED "txtState \"[^\"]*Response code 64: Command not implemented[^\"]*The self test failed"
  SUCCESS_TEXT "The self test finished successfully"
  SUCCEEDED "txtState \"[^\"]*The self test finished successfully"
  DATA_SET KEPT "  PV_PER_RANGE: 0 -> 50\n  ZEB_VALUE_ORIGINS: [^\n]*\n--- save")
online_outcome(DiagnosisResetsTheDevice ARGS 104|--click|cmdMasterreset REFUSED 42
  FAILED "txtState \"[^\"]*Response code 64: Command not implemented[^\"]*The master reset failed"
  SUCCESS_TEXT "The device was reset"
  SUCCEEDED "txtState \"[^\"]*The device was reset"
  DATA_SET KEPT "  PV_PER_RANGE: 0 -> 50\n  ZEB_VALUE_ORIGINS: [^\n]*\n--- save")
# The compare page reads with the compare's fixed list, which skips what the device does not
# implement; a device whose identity (0) is refused cannot be read at all.
online_outcome(CompareReadsTheDevice ARGS 107|--press|Read REFUSED 0
  FAILED "lblStatus \"The device values could not be read; the page shows the values it has\\.\""
  SUCCESS_TEXT "The device was read; its values are shown beside the data set."
  SUCCEEDED "lblStatus \"The device was read; its values are shown beside the data set\\.\""
  DATA_SET)
# The parameter list reads a ticked row: refused, the row shows no device value.
online_outcome(ListReadsATickedRow ARGS 112|--tick|TAG|--press|Read REFUSED 13
  FAILED "\\| TAG \\|[^\n]*\\| -/- \\|\n.*lblStatus \"13 - Response code 64: Command not implemented\\. The device access failed\\.\""
  SUCCESS_TEXT "The device access ended successfully."
  SUCCEEDED "\\| TAG \\|[^\n]*\\| SIM-7 \\|\n.*lblStatus \"The device access ended successfully\\.\""
  DATA_SET)
# The designed screen reads its fields; refused, a field keeps the data set's value (the upload
# could not read the tag either).
online_outcome(DesignedScreenReadsItsFields ARGS 1000|--screen|${CMAKE_SOURCE_DIR}/data/Templates/Template_app.xml|--press|Read
  REFUSED 13
  FAILED "TextBox TAG_TextBox \"-/-\".*\"[^\"]* 13 - Response code 64: Command not implemented\":&HFF\n[^\n]* The device could not deliver the parameter: The command failed[^\n]*:&HFF\n *\"[^\"]* The device access failed\\.\"\n"
  SUCCESS_TEXT "The device access ended successfully."
  SUCCEEDED "TextBox TAG_TextBox \"SIM-7\".*The device access ended successfully\\."
  DATA_SET)
# The wireless page reads five commands as it opens: one refused, what it did not bring is "-/-"
# beside what the others brought; and a typed network id (773) the device refuses says so.
online_outcome(WirelessReadsTheJoinStatus ARGS 1001 REFUSED 769 BASE ${CMAKE_SOURCE_DIR}/data/Profiles/Wireless.xml
  FAILED "Label lblJoinStatus \"-/-\".*lblStatus \" Command: 769 Response code 64: Command not implemented"
  SUCCESS_TEXT "lblStatus \"Ok\""
  SUCCEEDED "Label lblJoinStatus \"1025\".*lblStatus \"Ok\""
  DATA_SET KEPT "  BATTERY_LIFE: 0 -> 30\n(  [A-Z_]+: [^\n]*\n)*--- save")
online_outcome(WirelessWritesTheNetworkId ARGS 1001|--type|txtNetworkId=1300|--press|Apply REFUSED 773
  BASE ${CMAKE_SOURCE_DIR}/data/Profiles/Wireless.xml
  FAILED "lblStatus \"The configuration was not written to the device\\. Not written: NETWORK_ID \\(the device does not implement command 773\\)\\.\""
  SUCCESS_TEXT "lblStatus \"Ok\""
  SUCCEEDED "TextBox txtNetworkId \"1300\".*lblStatus \"Ok\""
  DATA_SET KEPT "  BATTERY_LIFE: 0 -> 30\n(  [A-Z_]+: [^\n]*\n)*--- save")
# The communication statistics read command 95 as the page opens.
online_outcome(StatisticsReadTheCounts ARGS 307 REFUSED 95
  FAILED "lblSTXCnt \"-/-\".*lblStatus \" Command: 95 Response code 64: Command not implemented"
  SUCCESS_TEXT "lblStatus \"Ok\""
  SUCCEEDED "lblSTXCnt \"[1-9][0-9]*\".*lblStatus \"Ok\"")

# The process values read command 9 as the page opens: refused, the page shows the data set's
# values, stops reading and keeps the refusal in its log.
online_outcome(ProcessValuesReadTheDeviceVariables ARGS 103 REFUSED 9
  FAILED "txtPVValue \"50\\.00\".*checkCyclical \\[ \\].*txtStatus \"[^\"]*Command: 9 Response code 64: Command not implemented[^\"]*\".*lblStatus \"Cyclic reading stopped\""
  SUCCESS_TEXT "checkCyclical [x]"
  SUCCEEDED "txtPVValue \"50\\.00\".*Temperature.*checkCyclical \\[x\\].*txtStatus \"\"")
# The online parameterization writes a typed message (17 and 38): refused, the refusal is the
# last word and the page keeps the typed message, marked as not in the data set.
online_outcome(ParameterizationWritesTheMessage ARGS 105|--type|txtMessage=NEWMSG|--press|Apply REFUSED 17
  FAILED "txtMessage \"NEWMSG\" underlined.*lblStatus \"The configuration was not written to the device\\. Command 17: Response code 64: Command not implemented[^\"]* Not written: MESSAGE \\(the device does not implement command 17\\)\\.\""
  SUCCESS_TEXT "The configuration was written to the device."
  SUCCEEDED "txtMessage \"NEWMSG\".*lblStatus \"The configuration was written to the device\\.\"")
# The loop test fixes the current (40): refused, the page stays in normal operation and the close
# asks nothing; fixed, the close asks to return to normal operation.
online_outcome(LoopTestFixesTheCurrent ARGS "106|--click|optConstant(0)|--type|txtPVCurrent=16|--press|Apply" REFUSED 40
  FAILED "optNormal\\(0\\) \\(o\\).*lblStatus \"Command: 40 Response code 64: Command not implemented\""
  SUCCESS_TEXT "Return the device to normal operation?"
  SUCCEEDED "optConstant\\(0\\) \\(o\\).*Return the device to normal operation\\? -> 6")
# A zero trim (45) the device refuses stays on the status line after the page left fixed mode.
online_outcome(LoopTestTrimsTheZero ARGS "106|--click|optConstant(0)|--type|txtPVCurrent=4.00|--type|txtCali45=4.1|--click|Command45"
  REFUSED 45
  FAILED "lblStatus \"The trim of the loop current failed - Command: 45 Response code 64: Command not implemented\""
  SUCCESS_TEXT "The loop current was trimmed."
  SUCCEEDED "lblStatus \"The loop current was trimmed\\.\"")

# A designed button whose command needs a value no field gives (35 without PV_RANGE_UNITS_CODE):
# the message names the button and the field, the access ends failed and the range stays; the
# Read after it succeeds.
pandev_frame_run_test(OnlineOutcome.DesignedButtonLackingAFieldFails
  "-DARGS_SEPARATOR=|" "-DARGS=page|1000|--screen|${CMAKE_CURRENT_SOURCE_DIR}/SetRangeScreen.xml|--press|Set range|--press|Read"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=TextBox URV \"100\".*Not received: PV_RANGE_UNITS_CODE\\. The button .\"Set range.\" needs a field for PV_RANGE_UNITS_CODE on the screen\\.\":&HFF\n[^\n]*The command was not sent: no value was given for PV_RANGE_UNITS_CODE\\.\":&HFF\n[^\n]* The device access failed\\.\"\n[^\n]* Reading from the device\"\n[^\n]* The device access ended successfully\\.\"\n")
