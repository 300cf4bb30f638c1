/*
 * Supplies one complete screen file as a text constant, which the document tests load as it stands
 * or copy and alter first. Its names and its second function id differ from what a save writes, so
 * a test can tell values taken from the file from those made anew.
 */
#pragma once
// 26_1_2_1033_app.xml: two applications "Main", the first with a frame holding parameter PV and a
// button running command 48 with two parameters, the second with one tab.
#include <string>

namespace ScreenForge::testing_support {

// Tests find their insertion points by exact text, line breaks and tabs included, so a change of
// layout here breaks them. The button stands before the frame, both applications share the text
// Main, and the extension is empty; the expected keys, titles and command text depend on these
// details.
inline const std::string kSampleFile =
    "<?xml version='1.0' encoding='UTF-8'?>\r\n"
    "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
    "fdt:version=\"2.7\" text=\"26_1\">"
    "\r\n<Application name=\"Main\" userLevel=\"maintenance\" operatingMode=\"online\" functionId=\"1000\" text=\"Main\" path=\"\">"
    "\r\n\t<Control>"
    "\r\n\t\t<Button name=\"Go\" text=\"Read\">"
    "\r\n\t\t\t<Commands number=\"48\" extension=\"\">"
    "\r\n\t\t\t\t<CmdParam name=\"C\" text=\"P1\" value=\"5\"/>"
    "\r\n\t\t\t\t<CmdParam name=\"C\" text=\"P2\" value=\"On\"/>"
    "\r\n\t\t\t</Commands>"
    "\r\n\t\t\t<Proportions left=\"300\" top=\"2400\" height=\"350\" width=\"1095\"/>"
    "\r\n\t\t</Button>"
    "\r\n\t\t<Frame name=\"Values\" text=\"Values\" border=\"1\">"
    "\r\n\t\t\t<Proportions left=\"100\" top=\"200\" height=\"1500\" width=\"6000\"/>"
    "\r\n\t\t\t<Control>"
    "\r\n\t\t\t\t<Parameter name=\"PVrow\" text=\"PV\">"
    "\r\n\t\t\t\t\t<TextBox name=\"PVbox\" text=\"PV\"/>"
    "\r\n\t\t\t\t\t<Label name=\"PVlabel\" text=\"PV:\"/>"
    "\r\n\t\t\t\t\t<Comment name=\"PVcomment\" text=\"bar\"/>"
    "\r\n\t\t\t\t\t<Proportions left=\"120\" top=\"300\" height=\"350\" width=\"3000\"/>"
    "\r\n\t\t\t\t</Parameter>"
    "\r\n\t\t\t</Control>"
    "\r\n\t\t</Frame>"
    "\r\n\t</Control>"
    "\r\n</Application>"
    "\r\n<Application name=\"Second\" userLevel=\"observer\" operatingMode=\"offline\" functionId=\"1234\" text=\"Main\" path=\"\">"
    "\r\n\t<TabStrip name=\"Tab\" text=\"T1\"/>"
    "\r\n</Application>"
    "\r\n</Device>\r\n";

} // namespace ScreenForge::testing_support
