# Online actions that meet a device failing in ways of its own: it cannot be reached, it answers
# short, it refuses one write among several, it stays busy. Each row prints the data set after the
# failure (a last --data-set step) and then the page, and checks both: the failure is told and ends
# the action, and nothing the device did not give is shown or stored as read. The device is the
# built-in one (or the base profile) with the element given added to its profile.
#
# online_failure(NAME ARGS <page and steps, separated by |> ELEMENT <profile element> [BASE <profile>]
#                EXPECT <regex over the page and the data set> LACKS <text the failure never shows>)
set(online_failure_profiles ${CMAKE_CURRENT_BINARY_DIR}/online-failures)
function(online_failure name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "ARGS;ELEMENT;BASE;EXPECT;LACKS" "")
  if(row_BASE)
    file(READ ${row_BASE} base)
  else()
    set(base "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n</SimulatedHartDevice>\n")
  endif()
  string(REPLACE "</SimulatedHartDevice>" "  ${row_ELEMENT}\n</SimulatedHartDevice>" failing "${base}")
  set(profile ${online_failure_profiles}/${name}.xml)
  file(WRITE ${profile} "${failing}")
  pandev_frame_run_test(OnlineFailure.${name} -DARGS_SEPARATOR=| "-DARGS=page|${row_ARGS}|--profile|${profile}|--data-set"
    -DEXPECT_EXIT=0 "-DEXPECT_OUT_MATCH=${row_EXPECT}" "-DEXPECT_OUT_LACKS=${row_LACKS}")
endfunction()
set(wireless_profile ${CMAKE_SOURCE_DIR}/data/Profiles/Wireless.xml)

# A device that answers at another polling address cannot be reached: the self test ends failed
# after the connect's failure and every button comes back; the data set was never read.
online_failure(DiagnosisActionOfAnUnreachableDeviceEnds ARGS 104|--click|cmdSelfTest
  ELEMENT "<Identity pollingAddress=\"3\"/>"
  EXPECT "--- data set ---\n.*  PV_PER_RANGE = 0\n.*  TAG = \"-/-\"\n.*--- page ---\n.*TextBox txtState \"[^\"]*The DTM cannot connect to the device[^\"]*The self test failed\\\\r\\\\n\".*CommandButton cmdSelfTest \"&Perform Self Test\" tip=.*Label lblStatus \"\"\n"
  LACKS "Self test running")
# The join status answered short: the page reads as failed, naming the command and the short
# answer, and shows the join status "-/-" beside what the other reads brought; the data set keeps
# its defaults and the uploaded id.
online_failure(WirelessShortAnswerIsAFailedRead ARGS 1001 BASE ${wireless_profile}
  ELEMENT "<Commands shortAnswer=\"769\"/>"
  EXPECT "--- data set ---\n.*  JOIN_STATUS = 0\n.*  NETWORK_ID = 1229\n.*--- page ---\n.*Label lblJoinStatus \"-/-\".*Label lblStatus \" Command: 769 The device answered fewer data bytes than the command defines; nothing of the answer was taken \\(8 / 17\\)\\\\r\\\\n\"\n"
  LACKS "lblStatus \"Ok\"")
# The join settings (771) refused, the network id (773) written after them: the end names what went
# in and what the device refused; the data set keeps the entered values.
online_failure(WirelessRefusedWriteStaysTheLastWord
  ARGS 1001|--type|txtNetworkId=1300|--click|optDontAttemptJoin|--type|txtHours=01|--type|txtMinutes=02|--type|txtSeconds=03|--press|Apply
  BASE ${wireless_profile} ELEMENT "<Commands notImplemented=\"771\"/>"
  EXPECT "--- data set ---\n.*  JOIN_MODE = 0\n  JOIN_SHED_TIME = 01:02:03\n  NETWORK_ID = 1300\n.*--- page ---\n.*Label lblStatus \"The configuration was written only in part\\. Written: NETWORK_ID\\. Not written: JOIN_MODE \\(the device does not implement command 771\\)[^\"]*\"\n"
  LACKS "Configuration changed appeared\\r\\n\"\n")
# A device busy for good with the join status: the opening read ends, the entry comes back, and
# the network id typed after it is written and kept.
online_failure(WirelessBusyDeviceKeepsWhatIsTyped ARGS 1001|--type|txtNetworkId=1300|--press|Apply
  BASE ${wireless_profile} ELEMENT "<Commands busy=\"769\"/>"
  EXPECT "--- data set ---\n.*  NETWORK_ID = 1300\n.*--- page ---\n.*TextBox txtNetworkId \"1300\" tip=.*Label lblStatus \"Ok\"\n"
  LACKS "failed step")
# The device refuses the tag's command (13): the date it carries was never read. The data set holds
# no value for it, as for the tag, and the page shows "-/-" in its place, never today's date.
# "@TODAY@" is the day the row runs (RunProgram.cmake).
set(today "@TODAY@")
set(refused_tag_command "<Commands notImplemented=\"13\"/>")
online_failure(DateNeverReadShowsNoValue ARGS 105 ELEMENT ${refused_tag_command}
  EXPECT "--- data set ---\n.*  TAG = \"-/-\"\n  DESCRIPTOR = \"-/-\"\n  DATE = \"-/-\"\n.*--- page ---\n.*TextBox txtTag \"-/-\" .*ComboBox cmbDate \"-/-\" tip="
  LACKS "cmbDate \"${today}\"")
# The compare reads the device: the date is no value on both sides, and that is no difference,
# nor an equality: the row is not compared.
online_failure(DateNeverReadComparesAsNoValue ARGS 107|--click|cmdRead ELEMENT ${refused_tag_command}
  EXPECT "--- data set ---\n.*  DATE = \"-/-\"\n.*--- page ---\n.*\\| -/- \\| DATE \\|\n.*InstDataTable\n      \\| Data set \\|\n      \\| [^|]* \\|\n      \\| -/- \\|\n.*DevDataTable\n      \\| Device \\|\n      \\| [^|]* \\|\n      \\| -/- \\|\n.*The device was read"
  LACKS "| ${today} |")
# A new descriptor goes out with the tag and the date in the same command: neither a date nor a
# tag never read is sent (as today's date, as the mark "-/-"); the write is refused before
# anything is sent, naming each of them, and the data set keeps no value for either.
online_failure(DateNeverReadIsNotWritten ARGS 105|--type|txtDescriptor=HELLO|--press|Apply
  ELEMENT ${refused_tag_command}
  EXPECT "--- data set ---\n.*  TAG = \"-/-\"\n  DESCRIPTOR = \"-/-\"\n  DATE = \"-/-\"\n.*--- page ---\n.*Label lblStatus \"The configuration was not written to the device. Nothing was sent: command 18: TAG: The value was never read from the device nor entered: there is no value to write; command 18: DATE: The value was never read from the device nor entered: there is no value to write.\"\n"
  LACKS "The configuration was written")
# The device refuses its clock (90): the clock's pickers hold no value and show "-/-", as the data
# set holds none; the labels of the clock's last setting show "-/-" too.
online_failure(ClockNeverReadShowsNoValue ARGS 105 ELEMENT "<Commands notImplemented=\"90\"/>"
  EXPECT "--- data set ---\n.*  CURRENT_DATE = \"-/-\"\n  CURRENT_TIME_OF_DAY = \"-/-\"\n.*--- page ---\n.*DTPicker DTPRealDate \"-/-\" tip=.*DTPicker DTPRealTime \"-/-\" tip=.*Label lblDateofLastSet \"-/-\" tip=.*Label lblTimeoflastset \"-/-\" tip="
  LACKS "DTPRealDate \"${today}\"")

# The field device lacks 34 and leaves 35 unanswered on its first four requests. Each answer is
# judged by itself: the silence after the refusal of 34 is no "not implemented". The main job's
# download tries 35 four times and ends failed, naming only 34 as skipped; on the page the next
# download sends 35 again, which the device then answers, and ends True.
file(READ ${CMAKE_SOURCE_DIR}/data/Profiles/FieldDevice7.xml silent_35_base)
string(REPLACE "<Commands " "<Commands unanswered=\"35@1 35@2 35@3 35@4\" " silent_35 "${silent_35_base}")
set(silent_35_profile ${online_failure_profiles}/FieldDeviceSilentAt35.xml)
file(WRITE ${silent_35_profile} "${silent_35}")
pandev_frame_run_test(OnlineFailure.SilenceAfterANotImplementedCommandFailsTheDownload
  -DARGS=--profile,${silent_35_profile} -DEXPECT_EXIT=1
  "-DEXPECT_OUT_MATCH=--- download ---\n.*Error \\[HART-1\\]: No response from device \\(4 tries\\)\n.*Message \\[HART-1\\]: The device answered command 34 with \"not implemented\"; the download went on without it\\.\n.*Download finished F2: False\n.*\nDownload failed: No response from device \\(4 tries\\)\n$"
  "-DEXPECT_OUT_LACKS=34, 35")
pandev_frame_run_test(OnlineFailure.ACommandUnansweredOnceIsSentAgain -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|110|--profile|${silent_35_profile}|--download|--download" -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=--- download ---\n.*Download finished F[0-9]+: False\n.*--- download ---\n.*<TransactionResponse [^>]*commandNumber=\"35\">[\t\n]*<Data byteArray=\"[0-9A-F]+\"/>[\t\n]*<Status fieldDeviceStatus=\"[0-9]+\">[\t\n]*<ResponseCode value=\"0\"/>.*Download finished F[0-9]+: True\n"
  "-DEXPECT_OUT_LACKS=34, 35")
# The field device leaves 35 unanswered on every try, right after it refused 34 as not
# implemented: the trace shows the answer of 34 (response code 64) and the silences after 35; the
# silence is a communication failure, the download ends False and only 34 is named as skipped.
string(REPLACE "<Commands " "<Commands unanswered=\"35\" " silent_35_always "${silent_35_base}")
set(silent_35_always_profile ${online_failure_profiles}/FieldDeviceAlwaysSilentAt35.xml)
file(WRITE ${silent_35_always_profile} "${silent_35_always}")
pandev_frame_run_test(OnlineFailure.ACommandNeverAnsweredAfterANotImplementedOneFailsTheDownload
  -DARGS=--trace,--profile,${silent_35_always_profile} -DEXPECT_EXIT=1
  "-DEXPECT_OUT_MATCH=--- download ---\n.*<TransactionResponse [^>]*commandNumber=\"34\">[\t\n]*<Data byteArray=\"\"/>[\t\n]*<Status fieldDeviceStatus=\"[0-9]+\">[\t\n]*<ResponseCode value=\"64\"/>.*<fdt:CommunicationError fdt:errorCode=\"1\" fdt:description=\"No response from device\"/>.*Error \\[HART-1\\]: No response from device \\(4 tries\\)\n.*Message \\[HART-1\\]: The device answered command 34 with \"not implemented\"; the download went on without it\\.\n.*Download finished F2: False\n"
  "-DEXPECT_OUT_LACKS=34, 35")

# The wireless page and the online parameterization over a device that refuses or never answers a
# request of their write: each run prints the requests (--trace) and how the write ended.
function(wireless_write_profile name element)
  file(READ ${wireless_profile} base)
  string(REPLACE "</SimulatedHartDevice>" "  ${element}\n</SimulatedHartDevice>" failing "${base}")
  file(WRITE ${online_failure_profiles}/${name}.xml "${failing}")
endfunction()
wireless_write_profile(WirelessSilentAt771 "<Commands unanswered=\"771@1 771@2 771@3 771@4\"/>")
wireless_write_profile(WirelessRefuses773 "<Commands refused=\"773:16\"/>")
wireless_write_profile(WirelessSilentAt773 "<Commands unanswered=\"773\"/>")
wireless_write_profile(WirelessLacks773 "<Commands notImplemented=\"773\"/>")
wireless_write_profile(WirelessSilentAt769 "<Commands unanswered=\"769\"/>")
# The join settings (771, 03 03) go unanswered: the network id (773, 03 05 with 12) is never sent,
# the frame hears that the device did not answer, and the next Apply sends both; the device then
# holds 12 and the box shows it as written.
pandev_frame_run_test(OnlineFailure.WirelessSilenceKeepsTheNetworkIdForTheNextApply -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|1001|--profile|${online_failure_profiles}/WirelessSilentAt771.xml|--click|optJoinnow|--type|txtNetworkId=12|--press|Apply|--press|Apply|--data-set"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=--- --press Apply ---\n.*<Data byteArray=\"0303010719DF00\".*Error \\[HART-1\\]: The device did not answer command 771; the requests after it were not sent\\.\n.*--- --press Apply ---\n.*<Data byteArray=\"0303010719DF00\".*<Data byteArray=\"0305000C\".*--- data set ---\n.*  NETWORK_ID = 12\n.*--- page ---\n.*TextBox txtNetworkId \"12\" tip=.*Label lblStatus \"Ok\"\n"
  "-DEXPECT_OUT_LACKS=could not be sent")
# OK closes the page at once and the write goes on: a refused or unanswered network id, or a
# message the online parameterization's device refuses, reaches the frame as an error.
pandev_frame_run_test(OnlineFailure.WirelessOkTellsTheFrameOfARefusedNetworkId -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|1001|--profile|${online_failure_profiles}/WirelessRefuses773.xml|--type|txtNetworkId=12|--press|OK"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=--- --press OK ---\n.*<Data byteArray=\"0305000C\".*Page \\[HART-1\\] F2: closed\n.*Error \\[HART-1\\]: The configuration was not written to the device\\.[^\n]*773[^\n]*Access Restricted")
pandev_frame_run_test(OnlineFailure.WirelessOkTellsTheFrameOfAnUnansweredNetworkId -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|1001|--profile|${online_failure_profiles}/WirelessSilentAt773.xml|--type|txtNetworkId=12|--press|OK"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=--- --press OK ---\n.*<Data byteArray=\"0305000C\".*Page \\[HART-1\\] F2: closed\n.*Error \\[HART-1\\]: The configuration was not written to the device\\.[^\n]*(did not answer command 773|773[^\n]*No response from device)")
set(refuses_17_profile ${online_failure_profiles}/Refuses17.xml)
file(WRITE ${refuses_17_profile} "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n  <Commands refused=\"17:16\"/>\n</SimulatedHartDevice>\n")
pandev_frame_run_test(OnlineFailure.ParameterizationOkTellsTheFrameOfARefusedMessage -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|105|--profile|${refuses_17_profile}|--type|txtMessage=NEW MESSAGE|--press|OK"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=--- --press OK ---\n.*<TransactionRequest [^>]*commandNumber=\"17\">.*Page \\[HART-1\\] F2: closed\n.*Error \\[HART-1\\]: The configuration was not written to the device\\.[^\n]*17[^\n]*Access Restricted")
# A device that lacks 773: the first Apply's write is refused by the device, the second by the rule
# before anything is sent; either way the status line ends its busy text and says so.
pandev_frame_run_test(OnlineFailure.WirelessWriteRefusedBeforeItStartedEndsTheBusyText -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|1001|--profile|${online_failure_profiles}/WirelessLacks773.xml|--type|txtNetworkId=1300|--press|Apply|--press|Apply"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=--- --press Apply ---\n.*<Data byteArray=\"03050514\".*--- --press Apply ---\n.*Error \\[HART-1\\]: Nothing was sent: command 773: NETWORK_ID: .*--- page ---\n.*TextBox txtNetworkId \"1300\" underlined .*Label lblStatus \"The configuration was not written to the device\\.[^\"]*\"\n"
  "-DEXPECT_OUT_LACKS=lblStatus \"Reading from or writing to the device")
# The join status goes unanswered as the page opens: the frame hears that the device did not
# answer, not that the request could not be sent.
pandev_frame_run_test(OnlineFailure.WirelessSilentOpeningReadIsToldAsNoAnswer -DARGS_SEPARATOR=|
  "-DARGS=page|1001|--profile|${online_failure_profiles}/WirelessSilentAt769.xml"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Page \\[HART-1\\] F2: PandevControls.WirelessCnfgControl opened\nError \\[HART-1\\]: The device did not answer command 769; the requests after it were not sent\\.\n"
  "-DEXPECT_OUT_LACKS=could not be sent")
