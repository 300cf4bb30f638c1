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

# A transfer-function code the table lacks is shown as "-/-"; an Apply of the damping sends 34
# alone, and the data set keeps the code. Offline (102) the full write keeps it too.
foreach(code 7 99 128)
  device_value_kept(TransferFunction${code}IsKeptOnAnApplyOfTheDamping
    PROFILE "<Range transferFunction=\"${code}\"/>" ARGS 105|--type|txtDamping=2|--press|Apply
    MATCH "commandNumber=\"34\"><Data byteArray=\"40000000\"/>.*--- data set ---\n.*\n  XFER_FNCT_CODE = ${code}\n.*\n  DAMP_VALUE = 2\n.*--- page ---\n.*ComboBox cmbTransferFunction \"-/-\" tip=.*Label lblStatus \"The configuration was written to the device\\.\""
    LACKS "commandNumber=\"47\"")
  device_value_kept(TransferFunction${code}StaysInTheDataSetOffline
    PROFILE "<Range transferFunction=\"${code}\"/>" ARGS 102|--type|txtDamping=2|--press|OK
    MATCH "--- data set ---\n.*\n  XFER_FNCT_CODE = ${code}\n.*\n  DAMP_VALUE = 2\n.*--- page ---\n.*ComboBox cmbTransferFunction \"-/-\" tip="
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

# The same long tag written from the parameter list as read: it goes out byte for byte and the
# list shows it as the data set holds it.
device_value_kept(LongTagWrittenFromTheListAsRead
  PROFILE "<Texts longTag=\"PUMP&#194;&#128;3\"/>" ARGS 112|--tick|LONG_TAG|--press|Write
  MATCH "commandNumber=\"22\"><Data byteArray=\"50554D50C28033000000.*--- data set ---\n.*\n  LONG_TAG = \"PUMPÂ3\"\n.*--- page ---\n.*\\| LONG_TAG \\|[^\n]*\\| PUMPÂ3 \\|.*lblStatus \"The device access ended successfully\\.\""
  LACKS "has no code in the device's character set")
