# Values go back as the device holds them, through the program as a user meets them: a value a
# control cannot show, a character set, a command the device's revision lacks. Each row prints
# the page, the bytes sent (the trace's requests) and the data set, and checks all three.
#
# device_value_kept(NAME PROFILE <elements of a revision 7 profile> [REVISION <n>] ARGS <page and
#                   steps, separated by |> MATCH <regex over the output> [LACKS <text>])
set(device_value_profiles ${CMAKE_CURRENT_BINARY_DIR}/device-values-kept)
function(device_value_kept name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "PROFILE;REVISION;ARGS;MATCH;LACKS" "")
  if(NOT row_REVISION)
    set(row_REVISION 7)
  endif()
  set(profile ${device_value_profiles}/${name}.xml)
  file(WRITE ${profile} "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"${row_REVISION}\">\n  ${row_PROFILE}\n</SimulatedHartDevice>\n")
  set(lacks "")
  if(DEFINED row_LACKS)
    set(lacks "-DEXPECT_OUT_LACKS=${row_LACKS}")
  endif()
  pandev_frame_run_test(DeviceValueKept.${name} -DARGS_SEPARATOR=| "-DARGS=--trace|page|${row_ARGS}|--profile|${profile}|--data-set"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_MATCH}" ${lacks})
endfunction()

# A transfer-function code the table lacks is shown as its number and selects no option; an Apply
# of the damping sends 34 alone, and the data set keeps the code. Offline (102) the full write
# keeps it too.
foreach(code 7 99 128)
  device_value_kept(TransferFunction${code}IsKeptOnAnApplyOfTheDamping
    PROFILE "<Range transferFunction=\"${code}\"/>" ARGS 105|--type|txtDamping=2|--press|Apply
    MATCH "commandNumber=\"34\"><Data byteArray=\"40000000\"/>.*--- data set ---\n.*\n  XFER_FNCT_CODE = ${code}\n.*\n  DAMP_VALUE = 2\n.*--- page ---\n.*ComboBox cmbTransferFunction \"${code}\" tip=.*Label lblStatus \"The configuration was written to the device\\.\""
    LACKS "commandNumber=\"47\"")
  device_value_kept(TransferFunction${code}StaysInTheDataSetOffline
    PROFILE "<Range transferFunction=\"${code}\"/>" ARGS 102|--type|txtDamping=2|--press|OK
    MATCH "--- data set ---\n.*\n  XFER_FNCT_CODE = ${code}\n.*\n  DAMP_VALUE = 2\n.*--- page ---\n.*ComboBox cmbTransferFunction \"${code}\" tip="
    LACKS "commandNumber=\"47\"")
endforeach()

# A designed slider opens at the damping the device holds, and the designed button's command 34
# carries it (7 s); a damping the slider cannot show (a fraction) is carried by no command: the
# press names the value it lacks, and the device and the data set keep theirs.
set(slider_screen ${CMAKE_CURRENT_SOURCE_DIR}/SliderScreen.xml)
device_value_kept(SliderOpensAtTheDeviceValueAndTheButtonWritesIt
  PROFILE "<Range damping=\"7\"/>" ARGS 1000|--screen|${slider_screen}|--click|B1
  MATCH "commandNumber=\"34\"><Data byteArray=\"40E00000\"/>.*--- data set ---\n.*\n  DAMP_VALUE = 7\n.*--- page ---\n.*Slider S1 7 range=0\\+7 [^\n]*\n.*Label lblStatus \"The device access ended successfully\\.\""
  LACKS "commandNumber=\"34\"><Data byteArray=\"00000000\"/>")
device_value_kept(SliderThatCannotShowTheDeviceValueSendsNothing
  PROFILE "<Range damping=\"7.5\"/>" ARGS 1000|--screen|${slider_screen}|--click|B1
  MATCH "--- data set ---\n.*\n  DAMP_VALUE = 7\\.5\n.*--- page ---\n.*Slider S1 0 range=0\\+0 [^\n]*\n.*Not received: DAMP_VALUE\".*The command was not sent: no value was given for DAMP_VALUE\\..*Label lblStatus \"The device access failed\\.\""
  LACKS "commandNumber=\"34\"><Data")

# A long tag holding the bytes C2 80 (which Windows-1252 reads as "Â€") is read in ISO Latin-1, the
# set it is written in: the main job's download after its change of the message ends True, and
# the long tag goes back byte for byte.
set(long_tag_profile ${device_value_profiles}/LongTagGoesBackByteForByte.xml)
file(WRITE ${long_tag_profile} "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n  <Texts longTag=\"PUMP&#194;&#128;3\"/>\n</SimulatedHartDevice>\n")
pandev_frame_run_test(DeviceValueKept.LongTagGoesBackByteForByte -DARGS_SEPARATOR=| "-DARGS=--trace|--profile|${long_tag_profile}"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=--- data set ---\n.*\n  LONG_TAG = \"PUMPÂ3\"\n.*Set \\[HART-1\\] MESSAGE = .*commandNumber=\"22\"><Data byteArray=\"50554D50C28033000000.*Download finished F2: True\n"
  "-DEXPECT_OUT_LACKS=has no code in the device's character set")

# HART 5: the long tag has no command of the device's revision; its write is refused by name and
# nothing is sent, and the data set keeps no typed long tag.
device_value_kept(Hart5LongTagWriteIsRefusedByName REVISION 5
  PROFILE "<Identity manufacturerId=\"38\" expandedDeviceType=\"5\" deviceId=\"77\"/><Texts tag=\"R5\"/>"
  ARGS 105|--type|txtLongTag=NEWLT|--press|Apply
  MATCH "--- data set ---\n.*\n  LONG_TAG = \"[^N\"]*\"\n.*--- page ---\n.*Label lblStatus \"The configuration was not written to the device\\. Nothing was sent: command 22: LONG_TAG: The value was entered, but the device does not take the only command that writes it\\.\""
  LACKS "LONG_TAG = \"NEWLT\"")

# The typed long tag ticked in the parameter list beside a typed message: the message is written,
# and the long tag named as the download and the configuration page name it.
device_value_kept(Hart5ListWriteWritesTheRestAndNamesTheLongTag REVISION 5
  PROFILE "<Identity manufacturerId=\"38\" expandedDeviceType=\"5\" deviceId=\"77\"/><Texts tag=\"R5\"/>"
  ARGS 112|--cell|VariableTable:15:6=NEWLT|--cell|VariableTable:21:6=NEW_MESSAGE|--tick|LONG_TAG|--tick|MESSAGE|--press|Write
  MATCH "commandNumber=\"17\"><Data byteArray=\"3855DF3454D3047160820820820820820820820820820820\"/>.*Label lblStatus \"Not written: LONG_TAG \\(command 22 was left out: the device's HART revision lacks it\\)\\."
  LACKS "commandNumber=\"22\"><Data")

# The same long tag written from the parameter list as read: it goes out byte for byte, and the
# list shows the code without a character by its code.
device_value_kept(LongTagWrittenFromTheListAsRead
  PROFILE "<Texts longTag=\"PUMP&#194;&#128;3\"/>" ARGS 112|--tick|LONG_TAG|--press|Write
  MATCH "commandNumber=\"22\"><Data byteArray=\"50554D50C28033000000.*--- data set ---\n.*\n  LONG_TAG = \"PUMPÂ3\"\n.*--- page ---\n.*\\| LONG_TAG \\|[^\n]*\\| PUMPÂU\\+00803 \\|.*lblStatus \"The device access ended successfully\\.\""
  LACKS "has no code in the device's character set")

# Texts that begin with blanks (tag "  FT1", message, descriptor and long tag likewise): the
# blanks are the device's, only the padding behind a text is the field's. A write of another
# value that must carry them sends them as the device gave them: the offline page's damping
# downloaded, the parameter list's Write and a designed screen's Write; the pages show them.
set(leading_blanks_texts "<Texts tag=\"  FT1\" longTag=\"   LONG TAG WITH LEADING BLANKS\" message=\"   MSG WITH LEADING BLANKS\" descriptor=\"  DESC\"/>")
# "  FT1" and "  DESC" packed (with the date) in 18; the message packed in 17; the long tag in 22.
set(leading_blanks_18 "commandNumber=\"18\"><Data byteArray=\"820194C608208201054C382082082082082001017C\"/>")
set(leading_blanks_17 "commandNumber=\"17\"><Data byteArray=\"82080D4C781725422030504424E1E008C04E2D3820820820\"/>")
set(leading_blanks_22 "commandNumber=\"22\"><Data byteArray=\"2020204C4F4E47205441472057495448204C454144494E4720424C414E4B5300\"/>")
device_value_kept(LeadingBlanksGoBackWithADownloadedDamping
  PROFILE "${leading_blanks_texts}" ARGS 102|--type|txtDamping=3|--press|OK|--download
  MATCH "${leading_blanks_17}.*${leading_blanks_18}.*${leading_blanks_22}.*Download finished F3: True\n.*--- data set ---\n.*  MESSAGE = \"   MSG WITH LEADING BLANKS\"\n  TAG = \"  FT1\"\n  DESCRIPTOR = \"  DESC\"\n.*--- page ---\n.*TextBox txtMessage \"   MSG WITH LEADING BLANKS\".*TextBox txtDescriptor \"  DESC\".*TextBox txtTag \"  FT1\""
  LACKS "TAG = \"FT1\"")
device_value_kept(LeadingBlanksGoBackWithTheListsWrite
  PROFILE "${leading_blanks_texts}" ARGS 112|--tick|TAG|--tick|MESSAGE|--tick|LONG_TAG|--press|Write
  MATCH "${leading_blanks_17}.*${leading_blanks_18}.*${leading_blanks_22}.*--- data set ---\n.*  TAG = \"  FT1\"\n.*--- page ---\n.*\\| TAG \\|[^\n]*\\|   FT1 \\|.*lblStatus \"The device access ended successfully\\.\"")
device_value_kept(LeadingBlanksGoBackWithADesignedScreensWrite
  PROFILE "${leading_blanks_texts}" ARGS 1000|--screen|${CMAKE_SOURCE_DIR}/data/Examples/Example_app.xml|--press|Write
  MATCH "${leading_blanks_18}.*--- data set ---\n.*  TAG = \"  FT1\"\n.*--- page ---\n.*TextBox M1 \"   MSG WITH LEADING BLANKS\".*lblStatus \"The device access ended successfully\\.\"")

# A HART 7 manufacturer code past the sign bit of its two bytes (32768, 40000, 65535): the upload
# takes it, the identification page shows it, and the main job ends as with any other device.
foreach(pair 32768:8000 40000:9C40 65535:FFFF)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 code)
  list(GET pair 1 hex)
  device_value_kept(ManufacturerCode${code}Uploads
    PROFILE "<Identity manufacturerId=\"${code}\"/>" ARGS 101
    MATCH "--- data set ---\n.*  MFR_ID_CODE = ${code}\n.*--- page ---\n.*TextBox txtManufacturerId \"0x${hex}\".*TextBox txtTag \"SIM-7\""
    LACKS "could not be evaluated")
endforeach()
set(manufacturer_40000_profile ${device_value_profiles}/ManufacturerCode40000Uploads.xml)
pandev_frame_run_test(DeviceValueKept.ManufacturerCode40000RunsTheMainJob -DARGS=--profile,${manufacturer_40000_profile}
  -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=Upload finished F1: True\n.*Download finished F2: True\n.*Compare result \\[HART-1\\]: 1\n"
  "-DEXPECT_OUT_LACKS=could not be evaluated")

# A device whose loop current was fixed before the page opened (by another master, or a run that
# ended while it was fixed): the status of every answer says so. Page 106 shows it fixed and its
# close offers the way back (the first answer, Yes, sends the 40 of 0); its "not fixed" applied
# sends the way back at once; the documentation says what the device said.
set(fixed_before "<Status fixedLoopCurrent=\"8\"/>")
device_value_kept(ALoopFixedBeforeThePageOpenedIsShownAndReturnedAtTheClose
  PROFILE "${fixed_before}" ARGS 106
  MATCH "--- page ---\n.*OptionButton optConstant\\(0\\) \\(o\\).*--- close page ---\n.*commandNumber=\"40\"><Data byteArray=\"00000000\"/>.*Return the device to normal operation\\? -> 6\n")
device_value_kept(ALoopFixedBeforeThePageOpenedReturnsOnTheAppliedNotFixed
  PROFILE "${fixed_before}" ARGS "106|--click|optNormal(0)|--press|Apply"
  MATCH "--- --press Apply ---\n.*commandNumber=\"40\"><Data byteArray=\"00000000\"/>.*--- page ---\n.*OptionButton optNormal\\(0\\) \\(o\\)"
  LACKS "Return the device to normal operation?")
pandev_frame_run_test(DeviceValueKept.ALoopFixedBeforeIsWhatTheDocumentationSays
  -DARGS=documentation,106,--profile,${device_value_profiles}/ALoopFixedBeforeThePageOpenedIsShownAndReturnedAtTheClose.xml
  -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=Loop test: Loop current fixed\"" "-DEXPECT_OUT_LACKS=Loop current not fixed")

# A join mode the WirelessHART page has no option for (3, 255) is shown as its number and selects
# no option; an Apply of a typed network id writes the id alone (773), never the join mode (771).
foreach(mode 3 255)
  device_value_kept(AJoinMode${mode}WithoutAnOptionIsNotWritten
    PROFILE "<Identity deviceProfile=\"129\"/><Wireless joinMode=\"${mode}\" networkId=\"1229\"/>"
    ARGS 1001|--type|txtNetworkId=1300|--press|Apply
    MATCH "commandNumber=\"31\"><Data byteArray=\"03050514\"/>.*--- data set ---\n.*  JOIN_MODE = ${mode}\n.*--- page ---\n.*Label lblJoinMode \"Join Mode: ${mode}\"\n *OptionButton optDontAttemptJoin \\( \\)[^\n]*\n *OptionButton optJoinnow \\( \\)[^\n]*\n *OptionButton optAttempttoJoin \\( \\).*Label lblStatus \"Ok\""
    LACKS "commandNumber=\"31\"><Data byteArray=\"0303")
endforeach()

# The offline configuration page's close keeps a typed message in the data set when asked ("Apply
# them now?", Yes) and sends the device nothing, though its channel is set.
set(closing_profile ${device_value_profiles}/OfflineCloseSendsNothing.xml)
file(WRITE ${closing_profile} "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\"/>\n")
pandev_frame_run_test(DeviceValueKept.TheOfflinePagesCloseStoresAndSendsNothing -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|102|--type|txtMessage=HELLO|--profile|${closing_profile}|--data-set-changes"
  -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=Apply them now\\? -> 6\n.*--- data set changes ---\n  MESSAGE: \"SIMULATED HART DEVICE\" -> \"HELLO\"\n"
  -DEXPECT_NOT_SENT=17)
