# Values go back to the device as it holds them, or as the user entered them, and never as a mark
# of no value or a default. Each row runs with the trace and checks three things: the page, the
# bytes sent (the trace's requests) and the data set. The device is the built-in one with the
# element given added to its profile.
#
# held_value(NAME ARGS <page and steps, separated by |> ELEMENT <profile element>
#            EXPECT <regex over the page, the requests and the data set> LACKS <text never shown>
#            [NOT_SENT <commands that must not go on the wire>] [REVISION <HART revision, 7 if not given>])
#
# held_download(NAME ...) takes the same arguments but ARGS and runs the main job instead (upload,
# MESSAGE changed, compare, download, compare), whose trace shows the bytes of every answer.
set(held_value_profiles ${CMAKE_CURRENT_BINARY_DIR}/held-values)
function(held_value_profile name revision element)
  if(NOT revision)
    set(revision 7)
  endif()
  file(WRITE ${held_value_profiles}/${name}.xml
    "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"${revision}\">\n"
    "  ${element}\n</SimulatedHartDevice>\n")
endfunction()
function(held_value name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "ARGS;ELEMENT;EXPECT;LACKS;NOT_SENT;REVISION" "")
  held_value_profile(${name} "${row_REVISION}" "${row_ELEMENT}")
  set(wire "")
  if(row_NOT_SENT)
    set(wire "-DEXPECT_NOT_SENT=${row_NOT_SENT}")
  endif()
  pandev_frame_run_test(HeldValue.${name} -DARGS_SEPARATOR=|
    "-DARGS=--trace|page|${row_ARGS}|--profile|${held_value_profiles}/${name}.xml|--data-set-changes"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_EXPECT}" "-DEXPECT_OUT_LACKS=${row_LACKS}" ${wire})
endfunction()
function(held_download name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "ELEMENT;EXPECT;LACKS;NOT_SENT;REVISION" "")
  held_value_profile(${name} "${row_REVISION}" "${row_ELEMENT}")
  set(wire "")
  if(row_NOT_SENT)
    set(wire "-DEXPECT_NOT_SENT=${row_NOT_SENT}")
  endif()
  pandev_frame_run_test(HeldValue.${name} -DARGS_SEPARATOR=| "-DARGS=--trace|--profile|${held_value_profiles}/${name}.xml"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_EXPECT}" "-DEXPECT_OUT_LACKS=${row_LACKS}" ${wire})
endfunction()
# An answer of the trace: the command, the data bytes and the response code.
set(answer_of_17 "<TransactionResponse [^>]*commandNumber=\"17\">[\t\n]*<Data byteArray=\"[0-9A-F]+\"/>[\t\n]*<Status fieldDeviceStatus=\"[0-9]+\">[\t\n]*<ResponseCode value=\"0\"/>")
set(hart5_identity "<Identity manufacturerId=\"38\" expandedDeviceType=\"5\" deviceId=\"77\"/>")

# The device refuses its tag's command (13): TAG and DESCRIPTOR were never read. A date entered on
# the online page goes out with them in command 18: the write is refused naming both, nothing is
# sent, and the data set keeps no value for the texts.
held_value(TextsNeverReadAreNotWritten
  ARGS 105|--click|cmbDate|--pick|MonthView1=2026-12-01|--press|Apply
  ELEMENT "<Commands notImplemented=\"13\"/>"
  EXPECT "--- --press Apply ---\n.*--- page ---\n.*ComboBox cmbDate \"12/1/2026\".*Label lblStatus \"The configuration was not written to the device\\. Nothing was sent: command 18: TAG: The value was never read from the device nor entered: there is no value to write; command 18: DESCRIPTOR: The value was never read from the device nor entered: there is no value to write\\.\"\n.*--- data set ---\n.*  TAG = \"-/-\"\n  DESCRIPTOR = \"-/-\"\n"
  LACKS "The configuration was written to the device."
  NOT_SENT 18)
# The device refuses its clock (90): the data set's clock holds no value. A date and time entered
# on the offline configuration page and downloaded (the frame stores the data set first, which
# clears the change marks) set the device's clock with 89.
held_value(ClockEnteredWhereNoneWasReadIsWritten
  ARGS 102|--pick|DTPRealDate=2026-12-20|--pick|DTPRealTime=1899-12-30|--press|OK|--download
  ELEMENT "<Commands notImplemented=\"90\"/>"
  EXPECT "--- download ---\n.*commandNumber=\"89\"><Data byteArray=\"01140C7E000000000000\"/>.*Download finished F[0-9]+: True\n.*--- page ---\n.*DTPicker DTPRealDate \"12/20/2026\".*DTPicker DTPRealTime \"00:00:00\".*--- data set ---\n.*  CURRENT_DATE = 2026-12-20\n  CURRENT_TIME_OF_DAY = 00:00:00\n"
  LACKS "command 89 was not sent")
# Half a clock: the date entered, the time never read nor entered. The download refuses 89 naming
# the time, writes nothing (it reads the device's identity only) and ends failed.
held_value(HalfAClockEnteredIsRefusedNamingTheOtherHalf
  ARGS 102|--pick|DTPRealDate=2026-12-20|--press|OK|--download
  ELEMENT "<Commands notImplemented=\"90\"/>"
  EXPECT "--- download ---\n.*Error \\[HART-1\\]: The download cannot write command 89: CURRENT_TIME_OF_DAY: The value was never read from the device nor entered: there is no value to write\\.\n.*Download finished F[0-9]+: False\n.*--- page ---\n.*DTPicker DTPRealTime \"-/-\".*--- data set ---\n.*  CURRENT_DATE = 2026-12-20\n  CURRENT_TIME_OF_DAY = \"-/-\"\n"
  LACKS "Download finished F3: True;ParentChannel-1\" commandNumber=\"17\";ParentChannel-1\" commandNumber=\"18\";ParentChannel-1\" commandNumber=\"19\";ParentChannel-1\" commandNumber=\"22\";ParentChannel-1\" commandNumber=\"34\";ParentChannel-1\" commandNumber=\"44\";ParentChannel-1\" commandNumber=\"35\";ParentChannel-1\" commandNumber=\"47\";ParentChannel-1\" commandNumber=\"49\";ParentChannel-1\" commandNumber=\"89\";ParentChannel-1\" commandNumber=\"31\";ParentChannel-1\" commandNumber=\"38\"")
# The loop test page fixes the current (40 with 12 mA); the close returns the device to normal
# operation (40 with 0), which the device refuses (16) or leaves unanswered on every try: the user
# is told why and that the current stays fixed, and the data set keeps the fixed current as the
# loop current.
set(close_refused "refused=\"40:16@2\"")
set(close_unanswered "unanswered=\"40@2 40@3 40@4 40@5\"")
set(close_told_refused "Access Restricted")
set(close_told_unanswered "No response from device")
foreach(kind refused unanswered)
  held_value(TheCloseTellsTheLoopCurrentStaysFixed_${kind}
    ARGS "106|--click|optConstant(0)|--type|txtPVCurrent=12|--press|Apply"
    ELEMENT "<Commands ${close_${kind}}/>"
    EXPECT "commandNumber=\"40\"><Data byteArray=\"41400000\"/>.*--- page ---\n.*Label lblStatus \"Command: 40  \\(\\+\\) Loop current fixed appeared\"\n.*--- close page ---\n.*commandNumber=\"40\"><Data byteArray=\"00000000\"/>.*Message \\[Loop current fixed\\]: The loop current of the device is still fixed\\. Return the device to normal operation\\? -> 6\nMessage \\[Loop current fixed\\]: Command: 40 ${close_told_${kind}} - The device stayed in fixed current mode\n.*--- data set ---\n.*  PV_CURR = 12\n"
    LACKS "refused its release")
endforeach()
# The device lacks its final assembly number's read (16): the data set's number is no value of the
# device's. The download leaves its write (19) out and says so once, and ends True with the rest.
held_value(ANumberNeverReadIsLeftOutOfTheDownload
  ARGS 112|--download
  ELEMENT "<Commands notImplemented=\"16\"/>"
  EXPECT "request of command 19 left out: FINAL_ASSY_NUMBER was neither read from the device nor entered\n.*Message \\[HART-1\\]: The download left out command 19 \\(FINAL_ASSY_NUMBER was neither read from the device nor entered\\)\\.\n.*Download finished F[0-9]+: True\n"
  LACKS "commandNumber=\"19\""
  NOT_SENT 19)
# The same device with a final assembly number of its own, through the main job: the message
# changed is written (the device answers 17 with its bytes), 19 is left out and said, and the
# download ends True; the compare finds the data set equal to the device.
held_download(ANumberNeverReadIsLeftOutOfTheMainJobsDownload
  ELEMENT "<Identity finalAssemblyNumber=\"170523\"/><Commands notImplemented=\"16\"/>"
  EXPECT "--- download ---\n.*request of command 19 left out: FINAL_ASSY_NUMBER was neither read from the device nor entered\n.*${answer_of_17}.*Message \\[HART-1\\]: The download left out command 19 \\(FINAL_ASSY_NUMBER was neither read from the device nor entered\\)\\.\n.*Download finished F2: True\n--- compare ---\n.*Compare result \\[HART-1\\]: 1\n"
  LACKS "Download finished F2: False"
  NOT_SENT 19)
# A HART 5 device: no command of its revision holds a long tag or a country code, so the download
# leaves 22 and 513 out before their values are looked at, says so, writes the rest and ends True.
held_download(AHart5DeviceIsDownloadedWithoutTheCommandsItsRevisionLacks REVISION 5 ELEMENT ${hart5_identity}
  EXPECT "--- download ---\n.*request of command 22 left out: the device's HART revision lacks it\n.*${answer_of_17}.*Message \\[HART-1\\]: The download left out command 22 \\(the device's HART revision lacks it\\), command 513 \\(the device's HART revision lacks it\\)\\.\n.*Download finished F2: True\n"
  LACKS "LONG_TAG: The value was never read"
  NOT_SENT 22)
# A long tag entered in the parameter list of a HART 5 device: no command of the device takes it.
# The download names it, holds it as no value and leaves it out; everything else is written and
# the download ends True, so the entry stops no later download either.
held_value(ALongTagEnteredForAHart5DeviceIsNamedAndLeftOutOfTheDownload REVISION 5 ELEMENT ${hart5_identity}
  ARGS 112|--cell|VariableTable:15:6=NEWLT|--press|Apply|--download
  EXPECT "--- download ---\n.*Message \\[HART-1\\]: The data set holds values its device cannot hold; each is held as no value and left out of the download: LONG_TAG: No command of the device's revision \\(HART 5\\) writes it\\.\n.*commandNumber=\"17\"><Data .*Message \\[HART-1\\]: The download left out command 22 \\(the device's HART revision lacks it\\), command 513 \\(the device's HART revision lacks it\\)\\.\n.*Download finished F[0-9]+: True\n--- page ---\n"
  LACKS "The download cannot write"
  NOT_SENT 22)
# The parameter list's Write goes by the rule of writes as well. The device lacks the read of its
# range (15), as the upload learnt: the upper range value written in the list would go out in 35
# beside a unit and a lower range never read, which no read before the write can give. The write
# is refused naming both, and nothing is sent.
held_value(ListWriteBesideValuesNeverReadIsRefused
  ARGS 112|--cell|VariableTable:75:6=80|--tick|UPPER_RANGE_VALUE|--press|Write
  ELEMENT "<Commands notImplemented=\"15\"/>"
  EXPECT "--- --press Write ---\n.*--- page ---\n.*Label lblStatus \"Nothing was sent: command 35: PV_RANGE_UNITS_CODE: The value was never read from the device nor entered: there is no value to write; command 35: LOWER_RANGE_VALUE: The value was never read from the device nor entered: there is no value to write\\. The device access failed\\.\"\n"
  LACKS "The device access ended successfully."
  NOT_SENT all)
# The EEPROM control code is the value of an action (39), which no write of the list sends: its
# Write names it instead of failing without a reason.
held_value(ListWriteOfAnActionsValueNamesIt
  ARGS 112|--cell|VariableTable:31:6=1|--tick|EEPROM_CTL_CODE|--press|Write
  ELEMENT "<Commands/>"
  EXPECT "--- --press Write ---\n.*--- page ---\n.*Label lblStatus \"Nothing was sent: EEPROM_CTL_CODE: The value was entered, but no command of the device writes it\\. The device access failed\\.\"\n"
  LACKS "lblStatus \" The device access failed"
  NOT_SENT all)
# The device lacks the read of its range (15): a transfer function applied on the online page goes
# out in 47 alone (its range never read, 35 is not built), and without the read-back the device
# lacks, whose failure would call the taken write not written.
held_value(ATransferFunctionAppliedWithoutTheRangeReadIsWrittenAlone
  ARGS "105|--pick|cmbTransferFunction=Square Root|--press|Apply"
  ELEMENT "<Commands notImplemented=\"15\"/>"
  EXPECT "--- --press Apply ---\n.*commandNumber=\"47\"><Data byteArray=\"01\"/>.*--- page ---\n.*Label lblStatus \"The configuration was written to the device\\.\"\n"
  LACKS "Response code 64"
  NOT_SENT 35)
