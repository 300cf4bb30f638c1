# cmake -DPROGRAM=<program> -DFOLDER=<project folder> -P StoredUnderOtherDefinitions.cmake
# A value stored under definitions that have since changed its data type goes to the device
# only as the new definitions describe it. The first run stores the device's damping as the
# float 4 the default definitions give it; then the device type's own definitions make it a text
# of four characters. The second run opens the stored instance and names the damping, kept and
# not written, in one message; its download leaves command 34 out and says so. The float's
# bytes never go out as a text: the device keeps its damping. The float is no value of the text
# the definitions now describe, so the last compare does not count it.
file(REMOVE_RECURSE "${FOLDER}")

include(${CMAKE_CURRENT_LIST_DIR}/ProjectRuns.cmake)

run(0)
expect_match("${out}" "Opened \\[HART-1\\] PandevDtm.Main \\(new data set\\)\n.*Download finished F2: True\n")

file(WRITE "${FOLDER}/DTM/HART/250_1_1_9_cmd.xml"
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
  "deviceComment=\"Simulated device\" hartRevision=\"7\">\n"
  "<fdt:DtmDeviceType fdt:supported=\"1\" fdt:obsolete=\"0\" fdt:manufacturerId=\"250\" fdt:deviceTypeId=\"1\"/>\n"
  "<CmdParameter fdt:id=\"DAMP_VALUE\" fdt:dataType=\"ascii\" size=\"4\" opc=\"0\" persistent=\"1\" "
  "parameterComment=\"Damping as text\"><ParameterName name=\"DAMP_VALUE\"/></CmdParameter>\n"
  "</FDT>\n")

run(0 --trace)
expect_match("${out}" "Message \\[HART-1\\]: The data set holds values stored under other definitions; they are kept and not written to the device: DAMP_VALUE \\(stored as float 4, now ASCII 4\\)\\.\n.*Opened \\[HART-1\\] PandevDtm.Main \\(saved data set\\)\n")
expect_match("${out}" "--- download ---\n.*request of command 34 left out: DAMP_VALUE was stored under other definitions\n.*Message \\[HART-1\\]: The download left out command 34 \\(DAMP_VALUE was stored under other definitions\\)\\.\n.*Download finished F2: True\n.*Compare result \\[HART-1\\]: 1\n--- save and release ---")
string(FIND "${out}" "leaves the data of" refusal)
if(NOT refusal EQUAL -1)
  message(FATAL_ERROR "the old refusal of the field's size is shown:\n${out}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
