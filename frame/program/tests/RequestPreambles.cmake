# cmake -DPROGRAM=<program> -DFOLDER=<project folder> -P RequestPreambles.cmake
# Two runs with the same --project in front of a device whose command 0 asks for no request
# preambles: the data set keeps what the device said, and the stored instance still reaches the
# device in the next run, since a wired master never sends fewer than five.
file(REMOVE_RECURSE "${FOLDER}")
set(profile "${FOLDER}-device.xml")
file(WRITE "${profile}" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\" revision=\"7\"><Identity requestPreambles=\"0\"/></SimulatedHartDevice>\n")

include(${CMAKE_CURRENT_LIST_DIR}/ProjectRuns.cmake)

run(0 upload --profile "${profile}")
expect_match("${out}" "Opened \\[HART-1\\] PandevDtm.Main \\(new data set\\)\n.*Upload finished F1: True\n.*  NUMBER_RQUEST_PREAM = 0\n")
run(0 upload --profile "${profile}")
expect_match("${out}" "Opened \\[HART-1\\] PandevDtm.Main \\(saved data set\\)\n.*Upload finished F1: True\n.*  TAG = \"SIM-7\"\n")
file(REMOVE_RECURSE "${FOLDER}")
file(REMOVE "${profile}")
