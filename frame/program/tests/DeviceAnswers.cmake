# What the device answered is what the page, the data set and the close act on, through the
# program as a user meets it, with the faults of the simulated device's profile.
set(device_answer_profiles ${CMAKE_CURRENT_BINARY_DIR}/device-answers)
function(device_answer_profile name revision elements)
  file(WRITE ${device_answer_profiles}/${name}.xml
       "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"${revision}\">\n  ${elements}\n</SimulatedHartDevice>\n")
endfunction()
set(four_writes_screen ${CMAKE_CURRENT_SOURCE_DIR}/FourWritesScreen.xml)

# Set Lower Limit taken (37) and its read-back (15, the second request of it after the upload's)
# refused: the range is no longer known and shows "-/-"; the next Apply of the upper range alone
# sends no 35 that would write the old lower range back: the write names the value it lacks.
device_answer_profile(RangeNotReadBack 7 "<Commands refused=\"15:16@2\"/>")
pandev_frame_run_test(DeviceAnswer.ARangeTakenButNotReadBackIsNeverWrittenBack -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|105|--profile|${device_answer_profiles}/RangeNotReadBack.xml|--tab|0|--answer|yes|--click|cmdApplyLowerLimit|--tab|1|--type|txtUpperRange=90|--press|Apply"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=TextBox txtLowerRange \"-/-\".*Label lblStatus \"The configuration was not written to the device\\. Nothing was sent: command 35: LOWER_RANGE_VALUE: "
  "-DEXPECT_OUT_LACKS=commandNumber=\"35\"><Data")

pandev_frame_run_test(DeviceAnswer.ARangeTakenButNotReadBackShowsNoValue -DARGS_SEPARATOR=|
  "-DARGS=page|105|--profile|${device_answer_profiles}/RangeNotReadBack.xml|--tab|0|--answer|yes|--click|cmdApplyLowerLimit"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=TextBox txtLowerRange \"-/-\".*TextBox txtUpperRange \"-/-\".*Label lblStatus \"The device took command 37, but the values it changed could not be read back: LOWER_RANGE_VALUE, UPPER_RANGE_VALUE\\.\"")

# OK with the message refused (17): the damping and the upper range the device took (34, 35) are
# what the frame's data set holds after the page closed.
device_answer_profile(MessageRefused 7 "<Commands refused=\"17:16\"/>")
pandev_frame_run_test(DeviceAnswer.AnOkWhoseWriteFailedInPartKeepsWhatWasWritten -DARGS_SEPARATOR=|
  "-DARGS=page|105|--profile|${device_answer_profiles}/MessageRefused.xml|--type|txtMessage=HELLO|--type|txtDamping=2|--type|txtUpperRange=90|--press|OK|--data-set-changes"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Error \\[HART-1\\]: [^\n]*Written: DAMP_VALUE, UPPER_RANGE_VALUE\\. Not written: MESSAGE .*--- data set changes ---\n(  [^\n]*\n)*  DAMP_VALUE: 0 -> 2\n  UPPER_RANGE_VALUE: 100 % -> 90 %\n")

# The first 40 unanswered, its retry taken: the page shows the loop current fixed, and the close
# asks and returns the device to normal operation (40 with 0).
device_answer_profile(LoopFixedOnRetry 7 "<Commands unanswered=\"40@1\"/>")
pandev_frame_run_test(DeviceAnswer.ALoopCurrentFixedOnARetryIsReturnedAtTheClose -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|106|--profile|${device_answer_profiles}/LoopFixedOnRetry.xml|--click|optConstant(0)|--type|txtPVCurrent=4|--press|Apply|--answer|yes"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=OptionButton optConstant\\(0\\) \\(o\\) \"Loop current fixed\".*commandNumber=\"40\"><Data byteArray=\"00000000\"/>.*The loop current of the device is still fixed[^\n]*-> 6\n")
device_answer_profile(LoopBusyOnce 7 "<Commands refused=\"40:32@1\"/>")
pandev_frame_run_test(DeviceAnswer.ALoopCurrentFixedAfterABusyAnswerIsShownFixed -DARGS_SEPARATOR=|
  "-DARGS=page|106|--profile|${device_answer_profiles}/LoopBusyOnce.xml|--click|optConstant(0)|--type|txtPVCurrent=4|--press|Apply|--answer|yes"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=OptionButton optConstant\\(0\\) \\(o\\) \"Loop current fixed\".*The loop current of the device is still fixed")

# A designed screen's button writing 17, 18, 34 and 35 from its fields, 17 refused: the end names
# each value the fields gave that was not written, and why.
pandev_frame_run_test(DeviceAnswer.AButtonOfSeveralWritesNamesEachValueNotWritten -DARGS_SEPARATOR=|
  "-DARGS=page|1000|--screen|${four_writes_screen}|--profile|${device_answer_profiles}/MessageRefused.xml|--type|Message=HELLO|--type|Tag=NEWTAG|--type|Damping=2|--type|Upper=90|--click|W4"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Not written: MESSAGE \\(the device refused command 17: Access Restricted\\); TAG \\(command 18 was not sent after command 17 failed\\);[^\n]*DAMP_VALUE \\(command 34 was not sent after command 17 failed\\);[^\n]*UPPER_RANGE_VALUE \\(command 35 was not sent after command 17 failed\\).*Label lblStatus \"The device access failed\\.\"")

# The same button, the upload's read of the tag, descriptor and date (13) refused, a new tag typed:
# the write of 18 is refused naming the two values nobody read or typed, never the typed tag, and
# nothing is sent; the fields showing "-/-" give no value of their own.
device_answer_profile(TagNeverRead 7 "<Commands refused=\"13:16@1\"/>")
pandev_frame_run_test(DeviceAnswer.AButtonNamesOnlyTheValuesNobodyReadOrTyped -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|1000|--screen|${four_writes_screen}|--profile|${device_answer_profiles}/TagNeverRead.xml|--type|Tag=NEWTAG|--click|W4"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Nothing was sent: command 18: DESCRIPTOR: [^\n]*; command 18: DATE: [^\n]*Label lblStatus \"The device access failed\.\""
  "-DEXPECT_OUT_LACKS=command 18: TAG" "-DEXPECT_NOT_SENT=17;18;34;35")

# A HART 5 device: the list's read of the long tag (no command 20 in that revision) and of the
# number of device variables (not in its command 0) fails naming both; so does a designed
# screen's button running command 0.
device_answer_profile(Hart5 5 "")
pandev_frame_run_test(DeviceAnswer.AReadOfValuesTheRevisionLacksNamesThem -DARGS_SEPARATOR=|
  "-DARGS=page|112|--profile|${device_answer_profiles}/Hart5.xml|--tick|LONG_TAG|--tick|MAX_NUM_DEV_VARIABLES|--press|Read"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Label lblStatus \"Not read: LONG_TAG \\(the device's revision has no command that reads it\\); MAX_NUM_DEV_VARIABLES \\(the device's answer to command 0 did not carry it\\)\\. The device access failed\\.\""
  "-DEXPECT_OUT_LACKS=The device access ended successfully.")
pandev_frame_run_test(DeviceAnswer.AButtonReadOfValuesTheRevisionLacksNamesThem -DARGS_SEPARATOR=|
  "-DARGS=page|1000|--screen|${four_writes_screen}|--profile|${device_answer_profiles}/Hart5.xml|--click|C0"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Not read: [^\n]*MAX_NUM_DEV_VARIABLES[^\n]* \\(the device's answer to command 0 did not carry them\\)\\..*Label lblStatus \"The device access failed\\.\""
  "-DEXPECT_OUT_LACKS=The device access ended successfully.")

# A warning answer to a write (response code 8) is told with the write's end; a short answer is
# called one, never a refusal.
device_answer_profile(DampingWarned 7 "<Commands refused=\"34:8\"/>")
pandev_frame_run_test(DeviceAnswer.AWarningAnswerToAWriteIsToldWithItsEnd -DARGS_SEPARATOR=|
  "-DARGS=page|105|--profile|${device_answer_profiles}/DampingWarned.xml|--type|txtDamping=2|--press|Apply"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Label lblStatus \"The configuration was written to the device\\. Command 34: Set to Nearest Possible Value\\.\"")
device_answer_profile(DampingCutShort 7 "<Commands shortAnswer=\"34\"/>")
pandev_frame_run_test(DeviceAnswer.AShortAnswerToAWriteIsNamedAsOne -DARGS_SEPARATOR=|
  "-DARGS=page|105|--profile|${device_answer_profiles}/DampingCutShort.xml|--type|txtDamping=2|--type|txtMessage=HI|--press|Apply"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Label lblStatus \"It is not known whether the configuration was written whole\\.[^\"]* Written: MESSAGE\\. Not known whether written: DAMP_VALUE \\(the device's answer to command 34 was cut short\\)\\.\""
  "-DEXPECT_OUT_LACKS=the device refused command 34")

# A HART 5 device: the long tag typed beside a message and a damping keeps back only itself (its
# revision has no command 22); the message and the damping are written, and the end names both
# and the long tag, with why.
pandev_frame_run_test(DeviceAnswer.AValueTheDeviceCannotTakeKeepsBackOnlyItself -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|105|--profile|${device_answer_profiles}/Hart5.xml|--type|txtMessage=HELLO|--type|txtDamping=2|--type|txtLongTag=NEWLT|--press|Apply"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=commandNumber=\"17\"><Data .*commandNumber=\"34\"><Data byteArray=\"40000000\"/>.*Label lblStatus \"The configuration was written only in part\\. Written: MESSAGE, DAMP_VALUE\\. Not written: LONG_TAG \\(command 22 was left out: the device's HART revision lacks it\\)\\.\""
  "-DEXPECT_OUT_LACKS=commandNumber=\"22\"><Data")

# A device command of the commands tab that the device refuses is told on the page as the
# device's refusal; the frame hears no error, as for every command the tab sends.
foreach(refused 37 36 42 39 72)
  device_answer_profile(Refused${refused} 7 "<Commands refused=\"${refused}:16\"/>")
endforeach()
foreach(row "37|cmdApplyLowerLimit" "36|cmdApplyUpperLimit" "42|cmdApplyReset" "39|cmdApplyEEPROM" "72|CmdSquawk")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 refused)
  list(GET row 1 button)
  pandev_frame_run_test(DeviceAnswer.ARefusedCommand${refused}IsToldAsTheDevicesRefusal -DARGS_SEPARATOR=|
    "-DARGS=page|105|--profile|${device_answer_profiles}/Refused${refused}.xml|--tab|0|--answer|yes|--click|${button}"
    -DEXPECT_EXIT=0
    "-DEXPECT_OUT_MATCH=Label lblStatus \"${refused} Access Restricted\""
    "-DEXPECT_OUT_LACKS=Error [HART-1]")
endforeach()

# The upload stopped before the range and the transfer function (the quiet upload's 14 refused):
# a typed message is written without a transfer function the DTM never read, and the close of
# the offline page offers it instead of dropping it unsaid.
device_answer_profile(UploadStopsAt14 7 "<Commands refused=\"14:16@1\"/>")
pandev_frame_run_test(DeviceAnswer.AValueNeverReadBlocksNoTypedValue -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|105|--profile|${device_answer_profiles}/UploadStopsAt14.xml|--type|txtMessage=NEWMSG|--press|Apply"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=commandNumber=\"17\"><Data .*Label lblStatus \"The configuration was written to the device\\.\""
  "-DEXPECT_OUT_LACKS=Choose the transfer function")
pandev_frame_run_test(DeviceAnswer.TheCloseOffersATypedValueBesideOneNeverRead -DARGS_SEPARATOR=|
  "-DARGS=page|102|--profile|${device_answer_profiles}/UploadStopsAt14.xml|--type|txtMessage=NEWMSG|--data-set-changes"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Apply them now\\? -> 6.*--- data set changes ---\n(  [^\n]*\n)*  MESSAGE: \"SIMULATED HART DEVICE\" -> \"NEWMSG\"\n")

# The page's opening read of 2 refused: the loop current shows "-/-", and a trim takes no current
# from it to fix the loop at; nothing is sent.
device_answer_profile(LoopReadRefused 7 "<Commands refused=\"2:16@1\"/>")
pandev_frame_run_test(DeviceAnswer.ALoopCurrentNotReadIsNeitherShownNorDriven -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|106|--profile|${device_answer_profiles}/LoopReadRefused.xml|--click|optConstant(0)|--type|txtCali45=4.1|--click|Command45"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Loop current in mA: \"-/-\" is no current to fix\\. Nothing was sent\\..*TextBox txtPVPercent \"-/-\".*TextBox txtPVCurrent \"-/-\""
  "-DEXPECT_OUT_LACKS=commandNumber=\"40\"><Data")

# A later read of the cyclic reading refused: the primary value it did not bring shows "-/-", as
# on pages 103 and 307, never the value of the read before. The watch for three more answers ends
# without them (exit code 1).
device_answer_profile(CyclicReadRefused 7 "<Commands refused=\"2:16@3\"/>")
pandev_frame_run_test(DeviceAnswer.AFailedCyclicReadLeavesNoValueShown -DARGS_SEPARATOR=|
  "-DARGS=page|104|--profile|${device_answer_profiles}/CyclicReadRefused.xml|--click|checkCyclic|--cycles|3"
  -DEXPECT_EXIT=1
  "-DEXPECT_OUT_MATCH=CheckBox checkCyclic \\[ \\].*TextBox PrimaryPV \"-/-\".*Cyclic reading ended")

# The main job's download whose write of the message is answered short: the device took it, so
# the end tells a short answer (what the device took is unknown), never that nothing was sent.
device_answer_profile(MessageCutShort 7 "<Commands shortAnswer=\"17\"/>")
pandev_frame_run_test(DeviceAnswer.AShortAnswerToADownloadIsToldAsOne -DARGS_SEPARATOR=|
  "-DARGS=--profile|${device_answer_profiles}/MessageCutShort.xml"
  -DEXPECT_EXIT=1
  "-DEXPECT_OUT_MATCH=Error \\[HART-1\\]: The download stopped at command 17: the device's answer to command 17 was cut short\\.[^\n]* Not known whether written: MESSAGE \\(the device's answer to command 17 was cut short\\)\\.\n.*Download finished F2: False"
  "-DEXPECT_OUT_LACKS=sent nothing")

# A HART 5 or 6 device: page 307's read of command 95 and page 1001's reads of the wireless
# commands go nowhere (the revision lacks them); the read ends failed and says why, never "Ok".
# Page 1001 shows no wireless logo for such a device.
foreach(revision 5 6)
  device_answer_profile(Revision${revision} ${revision} "")
  pandev_frame_run_test(DeviceAnswer.AStatisticsReadTheRevisionLacksSaysWhy${revision} -DARGS_SEPARATOR=|
    "-DARGS=page|307|--profile|${device_answer_profiles}/Revision${revision}.xml|--click|CmdRefresh"
    -DEXPECT_EXIT=0
    "-DEXPECT_OUT_MATCH=Label lblSTXCnt \"-/-\".*Label lblStatus \" Command: 95 Not sent: the device's HART revision lacks command 95\\."
    "-DEXPECT_OUT_LACKS=commandNumber=\"95\"><Data")
  pandev_frame_run_test(DeviceAnswer.WirelessReadsTheRevisionLacksSendNothing${revision} -DARGS_SEPARATOR=|
    "-DARGS=--trace|page|1001|--profile|${device_answer_profiles}/Revision${revision}.xml"
    -DEXPECT_EXIT=0
    "-DEXPECT_OUT_MATCH=Label lblStatus \" Command: 769 Not sent: the device's HART revision lacks commands 769, 772, 774, 778, 779\\."
    "-DEXPECT_OUT_ONCE=PictureBox PicHARTWirelessLogo hidden"
    "-DEXPECT_OUT_LACKS=TransactionRequest communicationReference=\"[^\"]*\" commandNumber=\"31\"")
endforeach()
