// The plain-text reports of the DTM information and of a function list: every part in its
// place, and a text that is no such document said to be none.
#include "frame/DtmReport.h"

#include "fdt/DtmInformation.h"
#include "fdt/FunctionDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

TEST(DtmReport, PrintsEveryPartOfTheDocuments) {
    auto information = std::make_shared<fdt::DtmInformation>();
    information->setFDTVersion(std::make_shared<fdt::FdtVersion>());
    information->FDTVersion()->setMajor(1);
    information->FDTVersion()->setMinor(2);
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName("Tool");
    version->setVersion("1.0");
    information->setVersionInformation(version);
    auto container = std::make_shared<fdt::DtmDeviceTypes>();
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
    auto separator = std::make_shared<fdt::FunctionEntry>();
    separator->setAttributes(std::make_shared<fdt::FunctionAttributes>());
    separator->Attributes()->setSeparator(true);
    root->Functions()->Add(separator);
    auto standard = std::make_shared<fdt::StandardFunctionEntry>();
    standard->setFunctionId(105);
    standard->setName("Online");
    standard->setApplicationId(std::make_shared<fdt::ApplicationId>(fdt::ApplicationId::fdtOnlineParameterize));
    root->StandardFunctions()->Add(standard);
    auto document = std::make_shared<fdt::DocumentEntry>();
    document->setName("Manual");
    document->setPath("C:\\manual.pdf");
    root->Documents()->Add(document);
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
    out.str({});
    EXPECT_TRUE(frame::DtmReport::printFunctions(out, text));
    EXPECT_EQ(out.str(), "Device\n"
                         "  ----\n"
                         "  105 Online (standard function fdtOnlineParameterize)\n"
                         "  document Manual: C:\\manual.pdf\n"
                         "  Editors\n"
                         "    120 Commands\n");
}

TEST(DtmReport, ATextThatIsNoSuchDocumentIsSaidToBeNone) {
    std::ostringstream out;
    EXPECT_FALSE(frame::DtmReport::printInformation(out, ""));
    EXPECT_FALSE(frame::DtmReport::printFunctions(out, "<FDT"));
    const std::string text = out.str();
    EXPECT_TRUE(text.starts_with("No DTM information: ")) << text;
    EXPECT_NE(text.find("\nNo function list: "), std::string::npos) << text;
}

} // namespace
