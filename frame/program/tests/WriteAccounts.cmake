# Every write ends as it went, through the program as a user meets it: each row prints the bytes
# sent (the trace's requests) and the end, which names each entered value the device did not take.
set(write_account_profiles ${CMAKE_CURRENT_BINARY_DIR}/write-accounts)
function(write_account_profile name elements)
  file(WRITE ${write_account_profiles}/${name}.xml
       "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\">\n  ${elements}\n</SimulatedHartDevice>\n")
endfunction()

# The designed screens of the rows, written here: the shipped screen files are checked by the
# designer's round trip, which these need not meet.
file(WRITE ${write_account_profiles}/FinalAssemblyScreen.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" text=\"0_0\">
<Application name=\"Assembly\" userLevel=\"maintenance\" operatingMode=\"offAndOnline\" functionId=\"1000\" text=\"Assembly\">
  <Control>
    <Button name=\"B1\" text=\"Write final assembly number\">
      <Commands number=\"19\"/>
      <Proportions left=\"100\" top=\"1000\" height=\"400\" width=\"2000\"/>
    </Button>
  </Control>
</Application>
</Device>
")
file(WRITE ${write_account_profiles}/DampingAndMessageScreen.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" text=\"0_0\">
<Application name=\"Settings\" userLevel=\"maintenance\" operatingMode=\"online\" functionId=\"1000\" text=\"Settings\">
  <Control>
    <Parameter name=\"DampRow\" text=\"Damping\">
      <TextBox name=\"Damping\" text=\"DAMP_VALUE\"/>
      <Label name=\"DampLabel\" text=\"Damping:\"/>
      <Proportions left=\"120\" top=\"300\" height=\"350\" width=\"3000\"/>
    </Parameter>
    <Parameter name=\"MessageRow\" text=\"Message\">
      <TextBox name=\"Message\" text=\"MESSAGE\"/>
      <Label name=\"MessageLabel\" text=\"Message:\"/>
      <Proportions left=\"120\" top=\"800\" height=\"350\" width=\"3000\"/>
    </Parameter>
  </Control>
</Application>
</Device>
")

# The main job's download of the message it changed, to a device that does not implement 17: the
# request goes out, is answered "not implemented", and the download ends False naming the message
# (exit code 1); the later writes still go out.
write_account_profile(MessageNotImplemented "<Commands notImplemented=\"17\"/>")
pandev_frame_run_test(WriteAccount.ANotImplementedAnswerFailsTheDownloadNamingTheValue -DARGS_SEPARATOR=|
  "-DARGS=--trace|--profile|${write_account_profiles}/MessageNotImplemented.xml" -DEXPECT_EXIT=1
  "-DEXPECT_OUT_MATCH=Set \\[HART-1\\] MESSAGE = .*commandNumber=\"17\"><Data byteArray=\"[0-9A-F]+\"/>.*commandNumber=\"18\"><Data.*Error \\[HART-1\\]: The download did not write MESSAGE \\(the device does not implement command 17\\)\\.\n.*Download finished F2: False\n"
  "-DEXPECT_OUT_LACKS=Download finished F2: True")

# A designed screen's button that runs 19 on a device that lacks 16 (the final assembly number
# never read): nothing is sent, the screen names the value, the device keeps its number.
write_account_profile(FinalAssemblyNeverRead "<Identity finalAssemblyNumber=\"170523\"/>\n  <Commands notImplemented=\"16\"/>")
pandev_frame_run_test(WriteAccount.AButtonWritesNoValueNoOneReadOrEntered -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|1000|--screen|${write_account_profiles}/FinalAssemblyScreen.xml|--click|B1|--profile|${write_account_profiles}/FinalAssemblyNeverRead.xml|--data-set"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Nothing was sent: command 19 \\(FINAL_ASSY_NUMBER was neither read from the device nor entered\\).*Label lblStatus \"The device access failed\\.\""
  "-DEXPECT_OUT_LACKS=commandNumber=\"19\"><Data")

# A designed screen's Write whose damping cannot be converted writes the message alone and ends
# failed: the damping was not written.
pandev_frame_run_test(WriteAccount.AScreenWriteThatLeftAValueOutEndsFailed -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|1000|--screen|${write_account_profiles}/DampingAndMessageScreen.xml|--type|Damping=fast|--type|Message=NEW MESSAGE|--press|Write"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=commandNumber=\"17\"><Data.*DAMP_VALUE.*Label lblStatus \"The device access failed\\.\""
  "-DEXPECT_OUT_LACKS=commandNumber=\"34\"><Data")

# The parameter list's Write of a ticked long tag the user did not type, on a DTM whose upload
# could not read it (20 not implemented): the placeholder is not sent as the device's long tag;
# the list names the value, nothing goes out and the write ends failed.
write_account_profile(LongTagNeverRead "<Commands notImplemented=\"20\"/>")
pandev_frame_run_test(WriteAccount.AListWriteOfAValueNeverReadSendsNothingAndNamesIt -DARGS_SEPARATOR=|
  "-DARGS=--trace|page|112|--tick|LONG_TAG|--press|Write|--profile|${write_account_profiles}/LongTagNeverRead.xml"
  -DEXPECT_EXIT=0
  "-DEXPECT_OUT_MATCH=Nothing was sent: command 22 \\(LONG_TAG was neither read from the device nor entered\\)"
  "-DEXPECT_OUT_LACKS=commandNumber=\"22\"><Data")
