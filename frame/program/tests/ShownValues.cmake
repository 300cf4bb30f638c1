# What the pages and the documentation show of a value the device never gave, gave as no number,
# or that a failed read did not deliver: a value the device gave, or "-/-", ">>>", "<<<"; never
# the data set's own 0 nor the number stored in place of a NaN or an infinity.
#
# shown_values_profile(NAME COMMANDS [PV value] [SV value]): the HART 7 field device with its
# Commands element's attributes replaced, and its first two device variables' values.
set(shown_values_profiles ${CMAKE_CURRENT_BINARY_DIR}/shown-values)
file(READ ${CMAKE_SOURCE_DIR}/data/Profiles/FieldDevice7.xml shown_values_base)
function(shown_values_profile name commands)
  cmake_parse_arguments(PARSE_ARGV 2 device "" "PV;SV" "")
  string(REGEX REPLACE "<Commands [^>]*/>" "<Commands ${commands}/>" profile "${shown_values_base}")
  if(DEFINED device_PV)
    string(REPLACE "value=\"61.728394\"" "value=\"${device_PV}\"" profile "${profile}")
  endif()
  if(DEFINED device_SV)
    string(REPLACE "value=\"18.25\"" "value=\"${device_SV}\"" profile "${profile}")
  endif()
  file(WRITE ${shown_values_profiles}/${name}.xml "${profile}")
endfunction()
shown_values_profile(UploadStopsAt14 "refused=\"14:16\"")
shown_values_profile(NoNumbers "" PV NaN SV INF)
shown_values_profile(MinusInfinity "" PV -INF)
shown_values_profile(ShortCommand3 "shortAnswer=\"3\"")
shown_values_profile(CyclicReadRefused "refused=\"3:16@2\"")
shown_values_profile(CompareReadRefused "refused=\"15:16@2\"")
shown_values_profile(LacksLongTag "notImplemented=\"20\"")

# The documentation after an upload that stopped at command 14: the numbers and codes it never
# read are "-/-", beside the texts it did read; the whole data set lists no record of origins.
pandev_frame_run_test(ShownValues.DocumentationOfAnIncompleteUpload
  "-DARGS=documentation,102,--profile,${shown_values_profiles}/UploadStopsAt14.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=name=\"TAG\"[^\n]*value=\"FT-7\".*name=\"TRANSDUCER_SERIAL_NO\"[^\n]*value=\"-/-\".*name=\"FINAL_ASSY_NUMBER\"[^\n]*value=\"-/-\".*name=\"LOWER_RANGE_VALUE\"[^\n]*value=\"-/-\".*name=\"UPPER_RANGE_VALUE\"[^\n]*value=\"-/-\".*name=\"DAMP_VALUE\"[^\n]*value=\"-/-\".*name=\"SI_UNITS\"[^\n]*value=\"-/-\""
  "-DEXPECT_OUT_LACKS=value=\"0\"")
pandev_frame_run_test(ShownValues.DocumentationOfTheWholeIncompleteDataSet
  "-DARGS=documentation,150,--profile,${shown_values_profiles}/UploadStopsAt14.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=<Section keyText=\"150\">.*name=\"TRANSDUCER_SERIAL_NO\"[^\n]*value=\"-/-\".*name=\"DAMP_VALUE\"[^\n]*value=\"-/-\""
  "-DEXPECT_OUT_LACKS=ZEB_VALUE_ORIGINS")
# A NaN and an infinity from the device: "-/-" and ">>>" in the documentation, the boxes and the grid.
pandev_frame_run_test(ShownValues.DocumentationOfNoNumbers
  "-DARGS=documentation,103,--profile,${shown_values_profiles}/NoNumbers.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=name=\"Primary variable\"[^\n]*value=\"-/-\"/>\n[^\n]*name=\"Secondary variable\"[^\n]*value=\"&gt;&gt;&gt;\""
  "-DEXPECT_OUT_LACKS=-6666")
pandev_frame_run_test(ShownValues.ObservePageOfNoNumbers
  "-DARGS=page,103,--profile,${shown_values_profiles}/NoNumbers.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtPVValue \"-/-\".*txtSVValue \">>>\".*\\| Variable 5 \\|[^\n]*\\| >>> \\|"
  "-DEXPECT_OUT_LACKS=-6666")
pandev_frame_run_test(ShownValues.ObservePageOfMinusInfinity
  "-DARGS=page,103,--profile,${shown_values_profiles}/MinusInfinity.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtPVValue \"<<<\"" "-DEXPECT_OUT_LACKS=-7777")
# A short answer to command 3: no loop current, no percent, no PV.
pandev_frame_run_test(ShownValues.ObservePageAfterAShortAnswer
  "-DARGS=page,103,--profile,${shown_values_profiles}/ShortCommand3.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtPVValue \"-/-\".*txtPVCurrent \"-/-\".*txtPVPercent \"-/-\""
  "-DEXPECT_OUT_LACKS=-25.00")
# The page's own read refused after the upload read command 3: the upload's PV and current are no
# reading of the page.
pandev_frame_run_test(ShownValues.ObservePageAfterItsReadStopped
  "-DARGS=page,103,--profile,${shown_values_profiles}/CyclicReadRefused.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtPVValue \"-/-\".*txtPVCurrent \"-/-\".*txtPVPercent \"-/-\".*lblStatus \"Cyclic reading stopped\"")
# The communication statistics after command 95 failed in any way: no count; a good device's counts.
foreach(fault "refused=\"95:16\"" "refused=\"95:7\"" "busy=\"95\"" "unanswered=\"95\"" "shortAnswer=\"95\""
              "notImplemented=\"95\"")
  string(REGEX REPLACE "[^a-zA-Z0-9]" "" fault_name "${fault}")
  shown_values_profile(Statistics${fault_name} "${fault}")
  pandev_frame_run_test(ShownValues.StatisticsAfter_${fault_name}
    "-DARGS=page,307,--profile,${shown_values_profiles}/Statistics${fault_name}.xml" -DEXPECT_EXIT=0
    "-DEXPECT_OUT_MATCH=lblSTXCnt \"-/-\".*lblACKCnt \"-/-\".*lblBackCnt \"-/-\"")
endforeach()
pandev_frame_run_test(ShownValues.StatisticsOfAGoodDevice "-DARGS=page,307" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=lblSTXCnt \"13\".*lblACKCnt \"12\".*lblBackCnt \"0\"")
# Identification and configuration after the upload stopped: "-/-" and one word of incompleteness.
pandev_frame_run_test(ShownValues.IdentificationOfAnIncompleteUpload
  "-DARGS=page,101,--profile,${shown_values_profiles}/UploadStopsAt14.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtFinalAssemblyNo \"-/-\".*txtLowerLimit \"-/-\".*txtSerialNumber \"-/-\".*txtWriteProtectMode \"-/-\".*lblStatus \"The data set is incomplete")
pandev_frame_run_test(ShownValues.ConfigurationOfAnIncompleteUpload
  "-DARGS=page,102,--profile,${shown_values_profiles}/UploadStopsAt14.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtTransducerSerialNo \"-/-\".*txtLowerRange \"-/-\".*txtDamping \"-/-\".*lblStatus \"The data set is incomplete")
# The upload stopped at the clock's read (90) or the country code's (512): the clock frame shows
# "-/-" for what was not read, never a clock classification, and the status line says so.
foreach(command 90 512)
  shown_values_profile(UploadStopsAt${command} "refused=\"${command}:16@1\"")
  pandev_frame_run_test(ShownValues.ConfigurationWhoseClockStoppedTheUpload${command}
    "-DARGS=page,102,--profile,${shown_values_profiles}/UploadStopsAt${command}.xml" -DEXPECT_EXIT=0
    "-DEXPECT_OUT_MATCH=CmbCountryCode \"-/-\".*lblStatus \"The data set is incomplete")
endforeach()
pandev_frame_run_test(ShownValues.ClockFlagsNeverReadAreNoClassification
  "-DARGS=page,102,--profile,${shown_values_profiles}/UploadStopsAt90.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=DTPRealDate \"-/-\".*lblDateofLastSet \"-/-\".*lblRTCFlagStatus \"-/-\"")
# The page's read of the device variables (9) answered short, cut inside a slot or with none: the
# history names the short answer and the reading stops, as after a refusal.
shown_values_profile(DeviceVariablesHalf "shortAnswer=\"9\"")
shown_values_profile(DeviceVariablesNone "shortAnswer=\"9:0\"")
foreach(kept Half None)
  pandev_frame_run_test(ShownValues.ObservePageNamesAShortAnswerToTheDeviceVariables${kept}
    "-DARGS=page,103,--profile,${shown_values_profiles}/DeviceVariables${kept}.xml" -DEXPECT_EXIT=0
    "-DEXPECT_OUT_MATCH=\\| Variable 1 \\| 243  \\(Battery Life\\) \\| -/- \\|.*txtStatus \"[^\"]*Command: 9 The device answered fewer data bytes than the command defines.*lblStatus \"Cyclic reading stopped\"")
endforeach()
# Page 105's Apply whose every value the device took, the read-back of what its PV unit moved (14,
# the sensor limits' units; 35's answer brings the range) refused: told as written, with the
# device's answer to the read-back.
file(WRITE ${shown_values_profiles}/ReadBackRefused.xml
     "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n  <Commands refused=\"14:16@2\"/>\n</SimulatedHartDevice>\n")
pandev_frame_run_test(ShownValues.AWriteWhoseReadBackFailedIsToldAsWrittenWithTheAnswer
  "-DARGS=page,105,--profile,${shown_values_profiles}/ReadBackRefused.xml,--type,txtMessage=NEWMSG,--type,txtDamping=1.5,--type,txtUpperRange=90,--pick,conControl.cmbPVUnit=bar,--press,Apply"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=lblStatus \"The configuration was written to the device\\. The values could not be read back: Command 14: Access Restricted\\.\"")
# Function 150 is the DTM's to carry out: it opens the configuration or the online
# parameterization page, whichever its function list names.
pandev_frame_run_test(ShownValues.Function150OpensThePageItNames "-DARGS=page,150" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Open function \\[HART-1\\]: [^\n]*\n[^\n]*\n<FunctionCall functionId=\"(102|105)\"/>.*PandevControls\\.(Confi|Para)Control opened.*Function finished F[0-9]+: True")
# The compare after a failed read marks no row different, a row neither side read is not equal,
# and Apply leaves the failure on the status line, naming the device's answer.
pandev_frame_run_test(ShownValues.CompareAfterAFailedRead
  "-DARGS=page,107,--profile,${shown_values_profiles}/CompareReadRefused.xml,--press,Read,--press,Apply" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=\\| -/- \\| DAMP_VALUE \\|.*lblStatus \"The device could not be read for the compare\\. Command: 15 Access Restricted\"")
pandev_frame_run_test(ShownValues.CompareOfARowNeitherSideRead
  "-DARGS=page,107,--profile,${shown_values_profiles}/LacksLongTag.xml,--press,Read" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=\\|  \\| DAMP_VALUE \\|.*\\| -/- \\| LONG_TAG \\|.*\\|  \\| TAG \\|")

# The parameter list and a designed screen show no number the DTM stored in place of a NaN or an
# infinity: "-/-", ">>>", "<<<" as the other pages do.
shown_values_profile(PlusInfinity "" PV INF)
pandev_frame_run_test(ShownValues.ParameterListOfNoNumbers
  "-DARGS=page,112,--profile,${shown_values_profiles}/NoNumbers.xml,--tick,PV,--tick,SV,--tick,PV_CURR,--tick,PV_PER_RANGE,--press,Read"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=\\| PV \\|[^\n]*\\| -/- \\|.*\\| PV_CURR \\|[^\n]*\\| -/- \\|.*\\| PV_PER_RANGE \\|[^\n]*\\| -/- \\|.*\\| SV \\|[^\n]*\\| >>> \\|"
  "-DEXPECT_OUT_LACKS=.1111")
foreach(case "PlusInfinity;>>>" "MinusInfinity;<<<" "NoNumbers;-/-")
  list(GET case 0 profile)
  list(GET case 1 shown)
  pandev_frame_run_test(ShownValues.DesignedScreenOf${profile}
    "-DARGS=page,1000,--profile,${shown_values_profiles}/${profile}.xml,--screen,${CMAKE_SOURCE_DIR}/data/Examples/Example_app.xml,--press,Read"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=TextBox P1 \"${shown}\"" "-DEXPECT_OUT_LACKS=11111")
endforeach()
# Values no read brought are "-/-", whatever the data set holds for them: the percent of range and
# the loop current figures the upload does not read, and on a HART 5 device what its command 0
# does not carry; a code read as 0 that its table has no text for shows 0.
pandev_frame_run_test(ShownValues.ParameterListOfValuesNeverRead "-DARGS=page,112" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=\\| EEPROM_CTL_CODE \\|[^\n]*\\| -/- \\|.*\\| EXT_FIELD_DEV_STATUS \\|[^\n]*\\| 0 \\|.*\\| FIXED_OUTPUT_CURRENT \\|[^\n]*\\| -/- \\|.*\\| FLAGS \\|[^\n]*\\| 0 \\|.*\\| MEAS_CURR_SPAN \\|[^\n]*\\| -/- \\|.*\\| MEAS_CURR_ZERO \\|[^\n]*\\| -/- \\|.*\\| PV_PER_RANGE \\|[^\n]*\\| -/- \\|")
file(WRITE ${shown_values_profiles}/Hart5.xml
  "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"5\"/>\n")
pandev_frame_run_test(ShownValues.ParameterListOfAHart5Device "-DARGS=page,112,--profile,${shown_values_profiles}/Hart5.xml"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=\\| ANALOG_CHANNEL_FLAGS \\|[^\n]*\\| -/- \\|.*\\| CONFIG_CHANGE_COUNTER \\|[^\n]*\\| -/- \\|.*\\| MAX_NUM_DEV_VARIABLES \\|[^\n]*\\| -/- \\|.*\\| NUMBER_RESP_PREAM \\|[^\n]*\\| -/- \\|")
# A designed screen's field of the percent of range, before any read and after a refused one.
file(READ ${CMAKE_SOURCE_DIR}/data/Examples/Example_app.xml shown_values_screen)
string(REPLACE "<TextBox name=\"P1\" text=\"PV\"/>" "<TextBox name=\"P1\" text=\"PV_PER_RANGE\"/>" shown_values_screen
  "${shown_values_screen}")
file(WRITE ${shown_values_profiles}/PercentOfRange_app.xml "${shown_values_screen}")
shown_values_profile(PercentOfRangeRefused "refused=\"2:16\"")
pandev_frame_run_test(ShownValues.DesignedScreenOfAValueNeverRead
  "-DARGS=page,1000,--screen,${shown_values_profiles}/PercentOfRange_app.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=TextBox P1 \"-/-\"")
pandev_frame_run_test(ShownValues.DesignedScreenAfterARefusedRead
  "-DARGS=page,1000,--profile,${shown_values_profiles}/PercentOfRangeRefused.xml,--screen,${shown_values_profiles}/PercentOfRange_app.xml,--press,Read"
  -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=TextBox P1 \"-/-\"")
# A reading equal to the data set's placeholder is a reading: the classification read as 0.
pandev_frame_run_test(ShownValues.ObservePageOfAClassificationReadAs0 "-DARGS=page,103" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtPVClassification \"Device Variable Not Classified\"")
# A failed read blanks nothing it did not touch: the compare's device column keeps what the compare
# read before command 15 was refused; the WirelessHART page what the reads beside 778 brought.
pandev_frame_run_test(ShownValues.CompareKeepsWhatTheFailedReadBrought
  "-DARGS=page,107,--profile,${shown_values_profiles}/CompareReadRefused.xml,--press,Read" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=DevDataTable\n[^\n]*\\| Device \\|\n[^\n]*\\| -/- \\|\n[^\n]*\\| 6/14/2021 \\|\n[^\n]*\\| FLOW LINE 3 \\|")
file(READ ${CMAKE_SOURCE_DIR}/data/Profiles/Wireless.xml shown_values_wireless)
string(REPLACE "<Wireless " "<Commands shortAnswer=\"778\"/><Wireless " shown_values_wireless "${shown_values_wireless}")
file(WRITE ${shown_values_profiles}/WirelessShort778.xml "${shown_values_wireless}")
pandev_frame_run_test(ShownValues.WirelessPageKeepsWhatTheOtherReadsBrought
  "-DARGS=page,1001,--profile,${shown_values_profiles}/WirelessShort778.xml" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtNetworkId \"1229\".*lblJoinStatus \"1025\".*lblPowerStatus \"Nominal\".*lblBatterylife \"-/-\"")
# A "-/-" left as shown is no change: after a write that went in, the box is not marked.
file(WRITE ${shown_values_profiles}/UpperRangeNaN.xml
  "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\"><Range upper=\"NaN\" lower=\"0\" damping=\"1\"/></SimulatedHartDevice>\n")
pandev_frame_run_test(ShownValues.ParameterizationLeavesAPlaceholderUnmarked
  "-DARGS=page,105,--profile,${shown_values_profiles}/UpperRangeNaN.xml,--type,txtLowerRange=1,--press,Apply" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=txtUpperRange \"-/-\" right tip=")
