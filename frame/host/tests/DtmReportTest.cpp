// The plain-text reports of the DTM information, a function list and a data set: every part in
// its place, and a text that is no such document said to be none.
#include "frame/host/DtmReport.h"

#include "com/Date.h"
#include "fdt/DtmInformation.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/FunctionDocument.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Each document is built as objects, written to text by its converter and printed from that text,
// so the test covers what the report reads back. The whole output is compared, down to blanks and
// line ends.
TEST(DtmReport, PrintsEveryPartOfTheDocuments) {
    auto information = std::make_shared<fdt::DtmInformation>();
    // The version object has to be set first: the next two lines fill it in through the pointer
    // FDTVersion() returns.
    information->setFDTVersion(std::make_shared<fdt::FdtVersion>());
    information->FDTVersion()->setMajor(1);
    information->FDTVersion()->setMinor(2);
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName("Tool");
    version->setVersion("1.0");
    information->setVersionInformation(version);
    auto container = std::make_shared<fdt::DtmDeviceTypes>();
    // The type gets its two ids and nothing else, which is why its line ends with "(no version
    // information)".
    auto type = std::make_shared<fdt::DtmDeviceType>();
    type->setManufacturerId(12);
    type->setDeviceTypeId(34);
    container->DeviceTypes()->Add(type);
    information->DeviceTypeContainers()->Add(container);
    std::string text;
    ASSERT_TRUE(fdt::DtmInformationConverter().Write(information, text));
    std::ostringstream out;
    EXPECT_TRUE(frame::DtmReport::printInformation(out, text));
    EXPECT_EQ(out.str(), "DTM: Tool 1.0\nFDT version: 1.2\nDevice type 12/34: (no version information)\n");

    auto root = std::make_shared<fdt::FunctionGroup>();
    root->setName("Device");
    // The separator has neither id nor name; its attribute alone makes it the line "----".
    auto separator = std::make_shared<fdt::FunctionEntry>();
    separator->setAttributes(std::make_shared<fdt::FunctionAttributes>());
    separator->Attributes()->setSeparator(true);
    root->Functions()->Add(separator);
    auto standard = std::make_shared<fdt::StandardFunctionEntry>();
    standard->setFunctionId(105);
    standard->setName("Online");
    // The application id is what puts the words in brackets behind the function's name.
    standard->setApplicationId(std::make_shared<fdt::ApplicationId>(fdt::ApplicationId::fdtOnlineParameterize));
    root->StandardFunctions()->Add(standard);
    // Paths as this system writes them, whatever separators the DTM used; an address as it is.
    for (const auto& [name, path] : {std::pair<const char*, const char*>{"Manual", "C:\\manual.pdf"},
                                     {"Sheet", "/opt/pandev/bin\\..\\Doc\\Sheet.pdf"},
                                     {"Site", "http://example.com/a\\b"}}) {
        // The drive of C:\manual.pdf is dropped, giving /manual.pdf, and the step back out of bin
        // in the second path is resolved, giving /opt/pandev/Doc/Sheet.pdf. The third keeps its
        // backslash because it is an address.
        auto document = std::make_shared<fdt::DocumentEntry>();
        document->setName(name);
        document->setPath(path);
        root->Documents()->Add(document);
    }
    // A group within the root group shows the indent growing by two blanks a level: Editors stands
    // at two, its function 120 at four.
    auto editors = std::make_shared<fdt::FunctionGroup>();
    editors->setName("Editors");
    auto editor = std::make_shared<fdt::FunctionEntry>();
    editor->setFunctionId(120);
    editor->setName("Commands");
    editors->Functions()->Add(editor);
    root->FunctionGroups()->Add(editors);
    auto functions = std::make_shared<fdt::FunctionDocument>();
    functions->setRootGroup(root);
    ASSERT_TRUE(fdt::FunctionsConverter().Write(functions, text));
    // The stream still holds the printed DTM information, which would otherwise stand before the
    // function list in the comparison.
    out.str({});
    EXPECT_TRUE(frame::DtmReport::printFunctions(out, text));
    EXPECT_EQ(out.str(), "Device\n"
                         "  ----\n"
                         "  105 Online (standard function fdtOnlineParameterize)\n"
                         "  document Manual: /manual.pdf\n"
                         "  document Sheet: /opt/pandev/Doc/Sheet.pdf\n"
                         "  document Site: http://example.com/a\\b\n"
                         "  Editors\n"
                         "    120 Commands\n");
}

// A variable of the type holding the value object.
template <class Data>
std::shared_ptr<fdt::DtmVariable> variable(const char* name, fdt::Fdt_dataType type, std::shared_ptr<Data> data) {
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(type);
    // The setter is chosen at compile time from the class of the data. Whatever is not one of the
    // three named classes goes to setBinaryData, so a further kind of value needs a branch of its
    // own.
    if constexpr (std::is_same_v<Data, fdt::NumberData>)
        variant->setNumberData(std::move(data));
    else if constexpr (std::is_same_v<Data, fdt::StringData>)
        variant->setStringData(std::move(data));
    else if constexpr (std::is_same_v<Data, fdt::TimeData>)
        variant->setTimeData(std::move(data));
    else
        variant->setBinaryData(std::move(data));
    // The nesting is variable, value, variant, data. A variable that lacks the value object is the
    // "(no value)" case, which this helper cannot build.
    auto value = std::make_shared<fdt::Value>();
    value->setXML_Variant(variant);
    auto result = std::make_shared<fdt::DtmVariable>();
    result->setName(name);
    result->setValue(value);
    return result;
}

std::shared_ptr<fdt::NumberData> number(double n) {
    auto data = std::make_shared<fdt::NumberData>();
    data->setNumber(n);
    return data;
}

TEST(DtmReport, ADataSetIsPrintedOneVariableALineWithItsUnitText) {
    auto text = std::make_shared<fdt::StringData>();
    text->setText("SIM-7");
    auto date = std::make_shared<fdt::TimeData>();
    // A time of day is set as well, but a variable of type fdt_date is expected to print the day
    // alone: 2024-01-02.
    date->setTime(com::Date::fromParts(2024, 1, 2, 0, 0, 0));
    auto bytes = std::make_shared<fdt::BinaryData>();
    bytes->setBinary({0x01, 0xAB});
    auto variables = std::make_shared<fdt::VariableList>();
    // 1.013f widened to double is about 1.0130000114, yet the report must print 1.013. PV_UNITS
    // and FLAGS hold the same 32, so only the name can decide which of them gets a text.
    for (auto v : {variable("TAG", fdt::fdt_packedAscii, text), variable("PV", fdt::fdt_float, number(1.013f)),
                   variable("PV_UNITS", fdt::fdt_byte, number(32)), variable("FLAGS", fdt::fdt_byte, number(32)),
                   variable("DATE", fdt::fdt_date, date), variable("STATUS", fdt::fdt_hexString, bytes)})
        variables->DtmVariables()->Add(v);
    // A variable without a value must keep its line in the list instead of being left out.
    auto empty = std::make_shared<fdt::DtmVariable>();
    empty->setName("NOTHING");
    variables->DtmVariables()->Add(empty);
    auto device = std::make_shared<fdt::DtmParameter>();
    device->setVariables(variables);
    auto document = std::make_shared<fdt::DtmParameterDocument>();
    document->setDtmParameter(device);
    std::string parameters;
    ASSERT_TRUE(fdt::DtmParameterConverter().Write(document, parameters));

    std::ostringstream out;
    // The literal is split because C is a hex digit and would be read as part of the escape before
    // it. The two escaped bytes are the degree sign in UTF-8.
    const auto unitText = [](std::string_view name, long code) {
        return name == "PV_UNITS" && code == 32 ? std::string("\xC2\xB0" "C") : std::string();
    };
    // No function that pairs values with unit codes is passed here, so PV prints without a unit
    // although the text of PV_UNITS is known.
    EXPECT_TRUE(frame::DtmReport::printDataSet(out, parameters, unitText));
    EXPECT_EQ(out.str(), "  TAG = \"SIM-7\"\n"
                         "  PV = 1.013\n"
                         "  PV_UNITS = 32 (\xC2\xB0" "C)\n"
                         "  FLAGS = 32\n"
                         "  DATE = 2024-01-02\n"
                         "  STATUS = 01 AB\n"
                         "  NOTHING = (no value)\n");
}

// A value shows the unit of the unit code the data set holds for it, wherever that code stands;
// without the code, or with a code of no known text, the value stands alone. A float the device
// sent as no number shows as the pages show it, never with a unit.
TEST(DtmReport, AValueShowsItsUnitOnItsOwnLine) {
    auto variables = std::make_shared<fdt::VariableList>();
    // PV stands before its code and SV after it, so the report cannot rely on their order. TV has
    // no code, the 250 of QV has no text, and PV_CURR and UPPER have a known code beside a number
    // that must not show it.
    for (auto v : {variable("PV", fdt::fdt_float, number(50)), variable("PV_UNITS", fdt::fdt_byte, number(57)),
                   variable("SV_UNITS", fdt::fdt_byte, number(32)), variable("SV", fdt::fdt_float, number(21.5)),
                   variable("TV", fdt::fdt_float, number(1)), variable("QV_UNITS", fdt::fdt_byte, number(250)),
                   variable("QV", fdt::fdt_float, number(2)),
                   variable("PV_CURR", fdt::fdt_float, number(std::numeric_limits<double>::quiet_NaN())),
                   variable("PV_CURR_UNITS", fdt::fdt_byte, number(57)),
                   variable("UPPER", fdt::fdt_float, number(HUGE_VAL)), variable("UPPER_UNITS", fdt::fdt_byte, number(57)),
                   variable("LOWER", fdt::fdt_float, number(-HUGE_VAL))})
        variables->DtmVariables()->Add(v);
    auto device = std::make_shared<fdt::DtmParameter>();
    device->setVariables(variables);
    auto document = std::make_shared<fdt::DtmParameterDocument>();
    document->setDtmParameter(device);
    std::string parameters;
    ASSERT_TRUE(fdt::DtmParameterConverter().Write(document, parameters));

    const auto unitText = [](std::string_view name, long code) {
        // Without this check a plain value that happened to be 57 or 32 would be given a text of
        // its own.
        if (!name.ends_with("_UNITS"))
            return std::string();
        return code == 57 ? std::string("%") : code == 32 ? std::string("\xC2\xB0" "C") : std::string();
    };
    // Every name gets a partner, even TV, whose TV_UNITS the data set lacks, so the report has to
    // cope with a partner that is not there.
    const auto unitCodeOf = [](std::string_view value) { return std::string(value) + "_UNITS"; };
    std::ostringstream out;
    EXPECT_TRUE(frame::DtmReport::printDataSet(out, parameters, unitText, unitCodeOf));
    // Not-a-number prints as -/-, positive infinity as >>> and negative infinity as <<<. The code
    // 57 adds nothing to UPPER, while the line of UPPER_UNITS itself still shows 57 (%).
    EXPECT_EQ(out.str(), "  PV = 50 %\n"
                         "  PV_UNITS = 57 (%)\n"
                         "  SV_UNITS = 32 (\xC2\xB0" "C)\n"
                         "  SV = 21.5 \xC2\xB0" "C\n"
                         "  TV = 1\n"
                         "  QV_UNITS = 250\n"
                         "  QV = 2\n"
                         "  PV_CURR = -/-\n"
                         "  PV_CURR_UNITS = 57 (%)\n"
                         "  UPPER = >>>\n"
                         "  UPPER_UNITS = 57 (%)\n"
                         "  LOWER = <<<\n");
}

TEST(DtmReport, ATextThatIsNoSuchDocumentIsSaidToBeNone) {
    // All three calls write to one stream, so the checks at the end can also see that the second
    // and third message each begin a line.
    std::ostringstream out;
    EXPECT_FALSE(frame::DtmReport::printInformation(out, ""));
    EXPECT_FALSE(frame::DtmReport::printFunctions(out, "<FDT"));
    // The unit text function is left empty: the data set is refused before a variable could need
    // it.
    EXPECT_FALSE(frame::DtmReport::printDataSet(out, "<DataSet", {}));
    const std::string text = out.str();
    // Just the words up to the colon are checked, so the cause printed behind them may change
    // freely.
    EXPECT_TRUE(text.starts_with("No DTM information: ")) << text;
    EXPECT_NE(text.find("\nNo function list: "), std::string::npos) << text;
    EXPECT_NE(text.find("\nNo data set: "), std::string::npos) << text;
}

} // namespace
