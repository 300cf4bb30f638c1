#include "fdt/CommunicationError.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/Registration.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesDocument.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"
#include "xml/XmlHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr const char* kFdtNamespace = "x-schema:FDTDataTypesSchema.xml";
using Bytes = std::vector<std::uint8_t>;

std::shared_ptr<fdt::DtmVariable> makeVariable(const char* name, fdt::Fdt_dataType type,
                                               const std::function<void(fdt::Variant&)>& fill)
{
    auto variable = std::make_shared<fdt::DtmVariable>();
    variable->setName(name);
    auto value = std::make_shared<fdt::Value>();
    value->setReadAccess(true);
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(type);
    fill(*variant);
    value->setXML_Variant(variant);
    variable->setValue(value);
    return variable;
}

std::shared_ptr<fdt::EnumeratorEntry> makeEntry(int index, const char* name)
{
    auto entry = std::make_shared<fdt::EnumeratorEntry>();
    entry->setIndex(index);
    entry->setName(name);
    return entry;
}

// The element written as the document element of a new document.
std::string storeAlone(xml::StorableElement& object, const char* qualifiedName)
{
    auto document = xml::Document::create();
    auto root = document.createNode(qualifiedName, kFdtNamespace);
    document.setDocumentElement(root);
    object.StoreElement(root);
    return document.xml();
}

struct EmbeddedCase {
    const char* element;
    std::function<std::shared_ptr<com::Object>()> filled;
    std::function<std::shared_ptr<com::Object>()> empty;
    std::vector<const char*> written; // texts the element must carry
};

TEST(FdtDataTypeObjects, EmbeddedElementsWriteValidateAndLoadBack)
{
    const auto date = com::Date::fromParts(2024, 5, 6, 7, 8, 9);
    const std::vector<EmbeddedCase> cases = {
        {"fdt:DtmVariable",
         [] {
             auto v = makeVariable("PV", fdt::fdt_float, [](fdt::Variant& variant) {
                 variant.setByteLength(4);
                 auto data = std::make_shared<fdt::NumberData>();
                 data->setNumber(1.5);
                 variant.setNumberData(data);
             });
             v->setDescriptor("Primary value");
             v->setIndex(3);
             v->StatusInformation()->Add(makeEntry(1, "good"));
             v->StatusInformation()->Add(makeEntry(2, "bad"));
             return v;
         },
         [] { return std::make_shared<fdt::DtmVariable>(); },
         {"fdt:name=\"PV\"", "fdt:descriptor=\"Primary value\"", "fdt:index=\"3\"", "fdt:readAccess=\"1\"",
          "fdt:writeAccess=\"0\"", "fdt:dataType=\"float\"", "fdt:byteLength=\"4\"", "fdt:number=\"1.5\"",
          "<fdt:StatusInformation>", "fdt:name=\"bad\""}},
        {"fdt:DtmVariable",
         [] {
             return makeVariable("TAG", fdt::fdt_ascii, [](fdt::Variant& variant) {
                 auto data = std::make_shared<fdt::StringData>();
                 data->setText(" A & B ");
                 variant.setStringData(data);
             });
         },
         [] { return std::make_shared<fdt::DtmVariable>(); }, {"fdt:string=\" A &amp; B \""}},
        {"fdt:DtmVariable",
         [date] {
             return makeVariable("DATE", fdt::fdt_date, [date](fdt::Variant& variant) {
                 auto data = std::make_shared<fdt::TimeData>();
                 data->setTime(date);
                 variant.setTimeData(data);
             });
         },
         [] { return std::make_shared<fdt::DtmVariable>(); }, {"fdt:time=\"2024-05-06T07:08:09\""}},
        {"fdt:DtmVariable",
         [] {
             return makeVariable("RAW", fdt::fdt_hexString, [](fdt::Variant& variant) {
                 auto data = std::make_shared<fdt::BinaryData>();
                 data->setBinary({0, 15, 160});
                 variant.setBinaryData(data);
             });
         },
         [] { return std::make_shared<fdt::DtmVariable>(); }, {"fdt:binary=\"AA+g\""}},
        {"fdt:DtmVariable", [] { return makeVariable("ENUM", fdt::fdt_enumerator, [](fdt::Variant&) {}); },
         [] { return std::make_shared<fdt::DtmVariable>(); }, {"fdt:dataType=\"enumerator\"/>"}},
        {"fdt:EnumeratorEntry", [] { return makeEntry(2, "48"); }, [] { return std::make_shared<fdt::EnumeratorEntry>(); },
         {"fdt:index=\"2\"", "fdt:name=\"48\""}},
        {"fdt:CommunicationError",
         [] {
             auto error = std::make_shared<fdt::CommunicationError>();
             error->setErrorCode(5);
             error->setTag("TT301");
             error->setDescription("busy");
             return error;
         },
         [] { return std::make_shared<fdt::CommunicationError>(); },
         {"fdt:errorCode=\"5\"", "fdt:tag=\"TT301\"", "fdt:description=\"busy\""}},
        {"fdt:DtmDeviceType",
         [date] {
             auto type = std::make_shared<fdt::DtmDeviceType>();
             type->setSupported(true);
             type->setManufacturerId(12);
             type->setDeviceTypeId(34);
             type->setName("-/-");
             auto version = std::make_shared<fdt::VersionInformation>();
             version->setName("Transmitter");
             version->setVendor("Maker");
             version->setVersion("1.0");
             version->setDate(date);
             type->setVersionInformation(version);
             auto language = std::make_shared<fdt::Language>();
             language->setLanguageId(1033);
             type->SupportedLanguages()->Add(language);
             auto protocol = std::make_shared<fdt::Protocol>();
             protocol->setProtocolId("036D1498-387B-11D4-86E1-00E0987270B9");
             auto sub = std::make_shared<fdt::SubProtocol>();
             sub->setNumber(2);
             protocol->SubProtocols()->Add(sub);
             type->Protocols()->Add(protocol);
             return type;
         },
         [] { return std::make_shared<fdt::DtmDeviceType>(); },
         {"fdt:manufacturerId=\"12\"", "fdt:deviceTypeId=\"34\"", "fdt:vendor=\"Maker\"", "fdt:date=\"2024-05-06T07:08:09\"",
          "fdt:languageId=\"1033\"", "fdt:protocolId=\"036D1498-387B-11D4-86E1-00E0987270B9\"", "<fdt:SubProtocol fdt:number=\"2\"/>"}},
    };

    xml::SchemaCache cache;
    ASSERT_TRUE(cache.AddSchema("FDTDataTypesSchema.xml")) << cache.lastError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto filled = c.filled();
        const auto written = storeAlone(dynamic_cast<xml::StorableElement&>(*filled), c.element);
        for (const char* text : c.written)
            EXPECT_NE(std::string::npos, written.find(text)) << text << " in " << written;

        xml::Document parsed;
        ASSERT_TRUE(cache.ParseText(written, parsed)) << cache.ParseErrorText(parsed) << "\n" << written;
        auto loaded = c.empty();
        auto& element = dynamic_cast<xml::StorableElement&>(*loaded);
        element.LoadElement(parsed.documentElement());
        EXPECT_EQ(written, storeAlone(element, c.element));
    }
}

TEST(FdtDataTypeObjects, DtmVariableStoredByTheWriterInsideAModelElement)
{
    auto document = xml::Document::create();
    auto root = document.createElement("Parameter");
    document.setDocumentElement(root);
    root.setAttribute("xmlns", "x-schema:CommandArgsSchema.xml");
    root.setAttribute("xmlns:fdt", kFdtNamespace);
    com::Collection<std::shared_ptr<fdt::DtmVariable>> variables;
    variables.Add(makeVariable("PV_UNITS", fdt::fdt_byte, [](fdt::Variant& variant) {
        auto data = std::make_shared<fdt::NumberData>();
        data->setNumber(32);
        variant.setNumberData(data);
    }));
    xml::XmlHelper().CreateElements(root, "fdt:DtmVariable", variables, "fdt");

    const auto children = root.selectNodes("fdt:DtmVariable");
    ASSERT_EQ(1, children.length());
    EXPECT_EQ(kFdtNamespace, children.item(0).namespaceURI());
    const auto text = document.xml();
    EXPECT_NE(std::string::npos, text.find("<fdt:DtmVariable fdt:name=\"PV_UNITS\">")) << text;

    xml::SchemaCache cache; // nothing registered: only parsed
    xml::Document parsed;
    ASSERT_TRUE(cache.ParseText(text, parsed)) << cache.ParseErrorText(parsed);
    auto loaded = std::make_shared<fdt::DtmVariable>();
    loaded->LoadElement(parsed.documentElement().selectSingleNode("fdt:DtmVariable"));
    EXPECT_EQ("PV_UNITS", loaded->name());
    EXPECT_EQ(fdt::fdt_byte, loaded->Value()->XML_Variant()->dataType());
    EXPECT_EQ(32.0, loaded->Value()->XML_Variant()->NumberData()->number());
}

TEST(FdtDataTypeObjects, LoadingRaisesOnAValueOfTheWrongType)
{
    xml::SchemaCache cache;
    xml::Document parsed;
    ASSERT_TRUE(cache.ParseText("<fdt:DtmVariable xmlns:fdt='urn:unchecked' fdt:index='seven'/>", parsed));
    fdt::DtmVariable variable;
    try {
        variable.LoadElement(parsed.documentElement());
        FAIL() << "no error raised";
    } catch (const com::Error& e) {
        EXPECT_EQ(com::err::TypeMismatch, e.number());
    }
}

// Loading makes the status list only for an element that carries a status, and appends to a
// list the variable holds already.
TEST(FdtDataTypeObjects, LoadingMakesTheStatusListOnlyForAnElementWithAStatus)
{
    const std::string plain = std::string("<fdt:DtmVariable xmlns:fdt='") + kFdtNamespace + "' fdt:name='A'/>";
    const std::string withStatus = std::string("<fdt:DtmVariable xmlns:fdt='") + kFdtNamespace +
                                   "' fdt:name='B'><fdt:StatusInformation>"
                                   "<fdt:EnumeratorEntry fdt:index='1' fdt:name='good'/>"
                                   "<fdt:EnumeratorEntry fdt:index='2' fdt:name='bad'/>"
                                   "</fdt:StatusInformation></fdt:DtmVariable>";
    const auto load = [](fdt::DtmVariable& variable, const std::string& text) {
        xml::SchemaCache cache;
        xml::Document parsed;
        ASSERT_TRUE(cache.ParseText(text, parsed)) << cache.ParseErrorText(parsed);
        variable.LoadElement(parsed.documentElement());
    };

    fdt::DtmVariable none;
    load(none, plain);
    EXPECT_EQ("A", none.name());
    EXPECT_EQ(nullptr, none.statusInformationIfMade());
    EXPECT_EQ(0, none.StatusInformation()->Count());

    fdt::DtmVariable two;
    load(two, withStatus);
    ASSERT_NE(nullptr, two.statusInformationIfMade());
    ASSERT_EQ(2, two.statusInformationIfMade()->Count());
    EXPECT_EQ("bad", two.statusInformationIfMade()->Item(2)->name());

    fdt::DtmVariable held;
    held.StatusInformation()->Add(makeEntry(7, "kept"));
    load(held, plain);
    ASSERT_EQ(1, held.StatusInformation()->Count());
    load(held, withStatus);
    ASSERT_EQ(3, held.StatusInformation()->Count());
    EXPECT_EQ("kept", held.StatusInformation()->Item(1)->name());
    EXPECT_EQ("good", held.StatusInformation()->Item(2)->name());
}

// A device type's node id goes back as the file gave it, an empty one included; a device type
// that names none is written without one.
TEST(FdtDataTypeObjects, DeviceTypeWritesBackTheNodeIdItWasGiven)
{
    const struct {
        const char* attributes;
        std::optional<std::string> nodeId;
    } cases[] = {
        {" fdt:nodeId='dt1'", "dt1"},
        {" fdt:nodeId=''", ""},
        {"", std::nullopt},
    };
    xml::SchemaCache cache;
    ASSERT_TRUE(cache.AddSchema("FDTDataTypesSchema.xml")) << cache.lastError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        xml::Document parsed;
        const std::string text = std::string("<fdt:DtmDeviceType xmlns:fdt='") + kFdtNamespace + "'" + c.attributes +
                                 " fdt:manufacturerId='38'/>";
        ASSERT_TRUE(cache.ParseText(text, parsed)) << cache.ParseErrorText(parsed);
        fdt::DtmDeviceType deviceType;
        deviceType.LoadElement(parsed.documentElement());
        EXPECT_EQ(c.nodeId, deviceType.nodeId());
        const std::string written = storeAlone(deviceType, "fdt:DtmDeviceType");
        const auto at = written.find("fdt:nodeId=");
        if (c.nodeId)
            EXPECT_NE(std::string::npos, written.find("fdt:nodeId=\"" + *c.nodeId + "\"")) << written;
        else
            EXPECT_EQ(std::string::npos, at) << written;
    }
}

TEST(FdtDataTypeObjects, ClassesRegisterAndStartWithEmptyLists)
{
    com::ClassRegistry registry;
    fdt::registerClasses(registry);

    auto variable = registry.createAs<fdt::DtmVariable>("FDTDataTypes.DtmVariable");
    ASSERT_TRUE(variable->StatusInformation());
    EXPECT_EQ(0, variable->StatusInformation()->Count());
    variable->setStatusInformation(nullptr);
    EXPECT_EQ(0, variable->StatusInformation()->Count());

    auto byClassId = registry.create(registry.classIdOf("FDTDataTypes.DtmDeviceType"));
    auto deviceType = std::dynamic_pointer_cast<fdt::DtmDeviceType>(byClassId);
    ASSERT_TRUE(deviceType);
    EXPECT_EQ(0, deviceType->SupportedLanguages()->Count());
    EXPECT_EQ(0, deviceType->Protocols()->Count());
    EXPECT_FALSE(deviceType->VersionInformation());

    EXPECT_EQ(0, registry.createAs<fdt::VariableList>("FDTDataTypes.VariableList")->DtmVariables()->Count());
    EXPECT_EQ(0, registry.createAs<fdt::VariablesDocument>("DTMParameterList.VariablesDocument")->DtmVariables()->Count());
    EXPECT_EQ(0, registry.createAs<fdt::Protocol>("FDTDataTypes.Protocol")->SubProtocols()->Count());
    for (const char* progId : {"FDTDataTypes.Value", "FDTDataTypes.Variant", "FDTDataTypes.NumberData",
                               "FDTDataTypes.StringData", "FDTDataTypes.TimeData", "FDTDataTypes.BinaryData",
                               "FDTDataTypes.EnumeratorEntry", "FDTDataTypes.CommunicationError",
                               "FDTDataTypes.VersionInformation", "FDTDataTypes.Language", "FDTDataTypes.SubProtocol",
                               "DTMParameterList.VariablesConverter"}) {
        EXPECT_TRUE(registry.create(progId)) << progId;
        EXPECT_FALSE(registry.classIdOf(progId).empty()) << progId;
    }
}

TEST(FdtDataTypeObjects, DataTypeTextsMapBothWays)
{
    for (int n = 1; n <= 20; ++n) {
        const auto type = static_cast<fdt::Fdt_dataType>(n);
        EXPECT_FALSE(fdt::DataTypeToText(type).empty()) << n;
        EXPECT_EQ(type, fdt::DataTypeFromText(fdt::DataTypeToText(type))) << n;
    }
    EXPECT_EQ("hexString", fdt::DataTypeToText(fdt::fdt_hexString));
    EXPECT_EQ("dtmSpecific", fdt::DataTypeToText(fdt::fdt_dtmSpecific));
    EXPECT_EQ("", fdt::DataTypeToText(fdt::fdt_dataType_Ndef));
    EXPECT_EQ("", fdt::DataTypeToText(static_cast<fdt::Fdt_dataType>(21)));
    for (const char* text : {"", "Byte", "hexstring", "unknown"})
        EXPECT_EQ(fdt::fdt_dataType_Ndef, fdt::DataTypeFromText(text)) << text;
}

} // namespace
