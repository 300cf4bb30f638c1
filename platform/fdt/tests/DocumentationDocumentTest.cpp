// The documentation document through its loader: a root with the device's identity and one
// section of nested sections, entries and pictures, valid against the schemas a frame checks it
// with.
#include "RoundTrip.h"

#include "fdt/DocumentationRoot.h"

#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::shared_ptr<fdt::DocumentationEntry> entry(const char* name, const char* value) {
    auto result = std::make_shared<fdt::DocumentationEntry>();
    result->setName(name);
    result->setValue(value);
    return result;
}

// The diagnosis section: two sub-sections, the first with an entry holding a status flag.
std::shared_ptr<fdt::DocumentationRoot> diagnosis() {
    auto flag = std::make_shared<fdt::EnumeratorEntry>();
    flag->setIndex(1);
    flag->setName("PERSISTENT");
    auto status = std::make_shared<fdt::DocumentationSection>();
    status->setKeyText("Device Status");
    auto first = entry("0", "05.06.2024/07:08:09 (+) Field device malfunction T1946");
    first->setComment("from command 48");
    first->StatusInformation()->Add(flag);
    status->Entries()->Add(first);
    auto additional = std::make_shared<fdt::DocumentationSection>();
    additional->setKeyText("Additional Device Status");
    additional->Entries()->Add(entry("Byte: 0", "0"));
    additional->Entries()->Add(entry("Byte: 1", "255"));
    auto picture = std::make_shared<fdt::DocumentationPicture>();
    picture->setFileName("C:\\Pandev\\bin\\..\\MediaFiles\\26_7.jpg");
    auto section = std::make_shared<fdt::DocumentationSection>();
    section->setKeyText("Diagnosis");
    section->Sections()->Add(status);
    section->Sections()->Add(additional);
    section->Pictures()->Add(picture);

    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName("Pandev");
    version->setVersion("5.2.1.0");
    auto root = std::make_shared<fdt::DocumentationRoot>();
    root->setTitle("... for Pandev Devices");
    root->setManufacturerId(26);
    root->setDeviceTypeId(7);
    root->setDeviceTypeText("-/-");
    root->setVersionInformation(version);
    root->setSection(section);
    return root;
}

TEST(DocumentationDocument, SectionsEntriesAndPicturesReadBackInOrder) {
    std::string text;
    const auto read = roundTrip<fdt::DocumentationLoader>(diagnosis(), text);
    ASSERT_TRUE(read);
    EXPECT_NE(text.find("<Documentation xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" title=\"... for Pandev "
                        "Devices\" manufacturerId=\"26\" deviceTypeId=\"7\" deviceTypeText=\"-/-\" "
                        "deviceTypeNumber=\"0\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Picture fileName=\"C:\\Pandev\\bin\\..\\MediaFiles\\26_7.jpg\" caption=\"\"/>"),
              std::string::npos)
        << text;
    EXPECT_EQ(read->manufacturerId(), 26);
    EXPECT_EQ(read->VersionInformation()->version(), "5.2.1.0");
    const auto& section = *read->Section();
    EXPECT_EQ(section.keyText(), "Diagnosis");
    EXPECT_EQ(section.Entries()->Count(), 0);
    ASSERT_EQ(section.Sections()->Count(), 2);
    const auto& status = *section.Sections()->Item(1);
    ASSERT_EQ(status.Entries()->Count(), 1);
    const auto& first = *status.Entries()->Item(1);
    EXPECT_EQ(first.value(), "05.06.2024/07:08:09 (+) Field device malfunction T1946");
    EXPECT_EQ(first.comment(), "from command 48");
    EXPECT_EQ(first.StatusInformation()->Item(1)->name(), "PERSISTENT");
    const auto& additional = *section.Sections()->Item(2);
    ASSERT_EQ(additional.Entries()->Count(), 2);
    EXPECT_EQ(additional.Entries()->Item(2)->name(), "Byte: 1");
    EXPECT_EQ(additional.Sections()->Count(), 0);
    ASSERT_EQ(section.Pictures()->Count(), 1);
    EXPECT_EQ(section.Pictures()->Item(1)->caption(), "");
}

// The frame checks the documentation against the FDT data types, the documentation and the DTM
// information schemas together.
TEST(DocumentationDocument, ValidatesAgainstTheThreeSchemasTogether) {
    std::string text;
    ASSERT_TRUE(fdt::DocumentationLoader().GenerateXML(text, diagnosis()));
    xml::SchemaCache cache;
    for (const char* schema : {"FDTDataTypesSchema.xml", "DTMDocumentationSchema.xml", "DTMInformationSchema.xml"})
        ASSERT_TRUE(cache.AddSchema(schema)) << schema << ": " << cache.lastError();
    xml::Document parsed;
    EXPECT_TRUE(cache.ParseText(text, parsed)) << cache.ParseErrorText(parsed);

    // A documentation without a section is still one.
    auto bare = diagnosis();
    bare->setSection(nullptr);
    bare->setVersionInformation(nullptr);
    ASSERT_TRUE(fdt::DocumentationLoader().GenerateXML(text, bare));
    EXPECT_TRUE(cache.ParseText(text, parsed)) << cache.ParseErrorText(parsed);
}

} // namespace
