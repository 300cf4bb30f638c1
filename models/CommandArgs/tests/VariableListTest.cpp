/*
 * Checks the parameter list from building it in memory through writing, loading and writing again,
 * and pins down the exact text. A helper builds a list that uses the whole format, and a literal
 * holds the text expected for it. Smaller tests cover the command type, the single-variable access
 * of a parameter, refused input and creation by ProgID. Some tests go through the loader, while
 * others load or store one element alone with the shared test helpers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "CommandArgs/CXMLLoad.h"
#include "CommandArgs/Registration.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/NumberData.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

using models::testing::stored;
using models::testing::unvalidated;
using models::testing::loaded;
using models::testing::fromRoot;
using models::test::TempFolder;
using namespace CommandArgs;

namespace {

// Both messages contain the root tag and the schema file name from VariableListModel::settings(),
// so a change there has to be repeated here.
constexpr const char* kRootMissing = "The top level node is not 'Parameters'";
constexpr const char* kWritingFailed = "The structure doesn't conform to CommandArgsSchema.xml";
// The start tag is left open on purpose: a test ends it with "/>" for an empty root or with ">" to
// put children inside.
constexpr const char* kRoot =
    "<Parameters xmlns=\"x-schema:CommandArgsSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"";

// Only the name is set, which is enough to tell variables apart in the stored text.
std::shared_ptr<fdt::DtmVariable> variable(const char* name)
{
    auto v = std::make_shared<fdt::DtmVariable>();
    v->setName(name);
    return v;
}

// Every element and attribute of the format, each attribute put once.
std::shared_ptr<CXML_Parameters> fullList()
{
    auto root = std::make_shared<CXML_Parameters>();
    auto parameter = std::make_shared<CXML_Parameter>();
    // The puts on the parameter run in the reverse of its layout order, from dirty back to nodeId.
    // The expected text has them in layout order, which proves that the order of puts does not
    // matter.
    parameter->dirty(true);
    auto command = std::make_shared<CXML_Commands>();
    command->commandExtension("1");
    command->commandType(fdt_readWrite);
    command->commandNumber(255);
    auto response = std::make_shared<CXML_Response>();
    response->responseText("Success");
    response->responseId(0);
    command->Response()->Add(response);
    // The key serves lookup in memory only: "255-1" appears nowhere in the expected text.
    parameter->Commands()->Add(command, "255-1");
    auto function = std::make_shared<CXML_Functions>();
    function->functionId(102);
    parameter->Functions()->Add(function);
    auto pv = variable("PV");
    pv->setDescriptor("Primary variable");
    auto value = std::make_shared<fdt::Value>();
    value->setReadAccess(true);
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(fdt::fdt_float);
    variant->setByteLength(4);
    auto number = std::make_shared<fdt::NumberData>();
    number->setNumber(12.5);
    variant->setNumberData(number);
    value->setXML_Variant(variant);
    pv->setValue(value);
    auto status = std::make_shared<fdt::EnumeratorEntry>();
    status->setIndex(3);
    status->setName("Loop current fixed");
    pv->StatusInformation()->Add(status);
    parameter->DtmVariable(pv);
    parameter->id("PV");
    parameter->size(4);
    parameter->tableCode(2);
    // A put of false still counts as a put, so the text contains internal="0" and does not leave
    // the attribute out.
    parameter->internal(false);
    parameter->persistent(true);
    parameter->opc(true);
    parameter->nodeId("pv");
    root->Parameter()->Add(parameter, "PV");
    // Nothing is put on this second parameter, so it must come out as a bare element with no
    // attributes.
    root->Parameter()->Add(std::make_shared<CXML_Parameter>(), "empty");
    root->nodeId("list");
    return root;
}

// The dirty flag stands in the start tag after fdt:id, although its layout entry follows the
// children. The text also has fdt:writeAccess="0", though the helper put only the read access.
// Tabs begin one level below Parameter, and each line ends in a carriage return and a line feed.
const char* const kFullList =
    "<Parameters xmlns=\"x-schema:CommandArgsSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""
    " nodeId=\"list\">\r\n"
    "<Parameter nodeId=\"pv\" opc=\"1\" persistent=\"1\" internal=\"0\" tableCode=\"2\" size=\"4\" fdt:id=\"PV\""
    " dirty=\"1\">\r\n"
    "\t<fdt:DtmVariable fdt:name=\"PV\" fdt:descriptor=\"Primary variable\">\r\n"
    "\t\t<fdt:Value fdt:readAccess=\"1\" fdt:writeAccess=\"0\">\r\n"
    "\t\t\t<fdt:Variant fdt:dataType=\"float\" fdt:byteLength=\"4\">\r\n"
    "\t\t\t\t<fdt:NumberData fdt:number=\"12.5\"/>\r\n"
    "\t\t\t</fdt:Variant>\r\n"
    "\t\t</fdt:Value>\r\n"
    "\t\t<fdt:StatusInformation>\r\n"
    "\t\t\t<fdt:EnumeratorEntry fdt:index=\"3\" fdt:name=\"Loop current fixed\"/>\r\n"
    "\t\t</fdt:StatusInformation>\r\n"
    "\t</fdt:DtmVariable>\r\n"
    "\t<Functions functionId=\"102\"/>\r\n"
    "\t<Commands commandNumber=\"255\" commandExtension=\"1\" commandType=\"readWrite\">\r\n"
    "\t\t<Response responseId=\"0\" responseText=\"Success\"/>\r\n"
    "\t</Commands>\r\n"
    "</Parameter>\r\n"
    "<Parameter/>\r\n"
    "</Parameters>\r\n";

// Even an empty list gets the XML declaration and both namespace attributes.
TEST(VariableList, NewEmptyListIsABareRoot)
{
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, std::make_shared<CXML_Parameters>())) << loader.errorString();
    EXPECT_EQ(text, "<?xml version='1.0' encoding='UTF-8'?>\r\n" + std::string(kRoot) + "/>\r\n");
}

// Three separate loaders write, read and write again, so the data can pass only through the file
// and the loaded objects, not through state left in a loader.
TEST(VariableList, FullListSurvivesGenerateLoadGenerate)
{
    CXMLLoad writer;
    std::string first;
    ASSERT_TRUE(writer.GenerateXML(first, fullList())) << writer.errorString();
    // The literal starts at the root tag, so the declaration is not compared here; the comparison
    // of second with first below covers the whole text.
    EXPECT_EQ(fromRoot(first, "Parameters"), kFullList);

    TempFolder folder;
    const auto file = folder.write("variables.xml", first);
    CXMLLoad reader;
    std::shared_ptr<CXML_Parameters> root;
    // No schema cache is handed over, and the load must succeed without one.
    ASSERT_TRUE(reader.Load(file.string(), root, nullptr)) << reader.errorString();
    CXMLLoad rewriter;
    std::string second;
    ASSERT_TRUE(rewriter.GenerateXML(second, root)) << rewriter.errorString();
    EXPECT_EQ(second, first);

    // Loading appends without keys.
    ASSERT_EQ(root->Parameter()->Count(), 2);
    // The parameter was added under the key "PV", yet it comes back with an empty key. Positions
    // count from 1, so this is the first parameter.
    EXPECT_EQ(root->Parameter()->KeyOf(1), "");
    const auto parameter = root->Parameter()->Item(1);
    EXPECT_TRUE(parameter->opc());
    EXPECT_TRUE(parameter->persistent());
    EXPECT_FALSE(parameter->internal());
    EXPECT_TRUE(parameter->dirty());
    EXPECT_EQ(parameter->tableCode(), 2);
    EXPECT_EQ(parameter->size(), 4);
    EXPECT_EQ(parameter->id(), "PV");
    // This has to stop the test when it fails, because the next line dereferences the variable.
    ASSERT_TRUE(parameter->DtmVariable());
    EXPECT_EQ(parameter->DtmVariable()->descriptor(), "Primary variable");
    EXPECT_EQ(parameter->Functions()->Item(1)->functionId(), 102);
    const auto command = parameter->Commands()->Item(1);
    EXPECT_EQ(command->commandNumber(), 255);
    EXPECT_EQ(command->commandExtension(), "1");
    EXPECT_EQ(command->commandType(), fdt_readWrite);
    EXPECT_EQ(command->Response()->Item(1)->responseText(), "Success");
}

// Compares what the typed getter reports with what is stored, since the two differ for a text the
// enum does not know.
TEST(VariableList, CommandsTypeAndExtension)
{
    CXML_Commands fresh;
    fresh.commandNumber(3);
    // The extension has the default "0" and is written without a put. The type has no default, so
    // its attribute is missing.
    EXPECT_EQ(stored(fresh, "Commands"), "<Commands commandNumber=\"3\" commandExtension=\"0\"/>");
    EXPECT_EQ(fresh.commandType(), fdt_commandType_Ndef);

    // An empty extension present in the input stays empty; the default "0" fills in only for a
    // missing attribute.
    auto empty = loaded<CXML_Commands>("<Commands commandExtension=\"\"/>");
    EXPECT_EQ(stored(*empty, "Commands"), "<Commands commandExtension=\"\"/>");

    struct Case {
        const char* text;
        Fdt_commandType value;
    } cases[] = {{"read", fdt_read},
                 {"write", fdt_write},
                 {"readWrite", fdt_readWrite},
                 {"action", fdt_commandType_Ndef},
                 {"ReadWrite", fdt_commandType_Ndef}};
    // "action" is unknown and "ReadWrite" differs in case, so both read as undefined, yet each is
    // stored back exactly as loaded. A matching text such as "read" gives its enum value and is
    // also kept.
    for (const Case& c : cases) {
        const std::string element = std::string("<Commands commandType=\"") + c.text + "\"/>";
        SCOPED_TRACE(element);
        auto command = loaded<CXML_Commands>(element);
        EXPECT_EQ(command->commandType(), c.value);
        EXPECT_EQ(stored(*command, "Commands"),
                  std::string("<Commands commandExtension=\"0\" commandType=\"") + c.text + "\"/>");
    }

    // The table knows 1 to 3, so 0, 4 and -1 all turn into empty text. Unlike the fresh command
    // above, which has no commandType at all, these write an empty one because a put took place.
    for (int32_t outside : {0, 4, -1}) {
        SCOPED_TRACE(outside);
        CXML_Commands command;
        command.commandType(static_cast<Fdt_commandType>(outside));
        EXPECT_EQ(command.commandType(), fdt_commandType_Ndef);
        EXPECT_EQ(stored(command, "Commands"), "<Commands commandExtension=\"0\" commandType=\"\"/>");
    }
}

// Shows how access to a single variable behaves with two, three and one held, and where the dirty
// flag is written.
TEST(VariableList, VariablesAndDirtyFlag)
{
    auto parameter = loaded<CXML_Parameter>(
        "<Parameter xmlns:fdt=\"f\" opc=\"1\"><fdt:DtmVariable fdt:name=\"A\"/><fdt:DtmVariable fdt:name=\"B\"/>"
        "</Parameter>");
    // With A and B held there is no single variable to return. The put of C below therefore adds a
    // third one and the getter still gives null.
    EXPECT_EQ(parameter->DtmVariable(), nullptr);
    EXPECT_FALSE(parameter->dirty());
    parameter->DtmVariable(variable("C"));
    EXPECT_EQ(parameter->DtmVariable(), nullptr);
    // The parameter is stored without its root, so each variable declares the fdt namespace
    // itself. The address "f" from the input is not kept.
    EXPECT_EQ(stored(*parameter, "Parameter"),
              "<Parameter opc=\"1\"><fdt:DtmVariable xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:name=\"A\"/>"
              "<fdt:DtmVariable xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:name=\"B\"/>"
              "<fdt:DtmVariable xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:name=\"C\"/></Parameter>");

    // Exactly one held: a put replaces it.
    CXML_Parameter single;
    single.DtmVariable(variable("A"));
    auto b = variable("B");
    single.DtmVariable(b);
    // This compares pointers, so the getter must return the very object that was put and not an
    // equal copy.
    EXPECT_EQ(single.DtmVariable(), b);
    // "dirty" is written after the children, as the last attribute.
    single.dirty(false);
    single.nodeId("n");
    EXPECT_EQ(stored(single, "Parameter"),
              "<Parameter nodeId=\"n\" dirty=\"0\">"
              "<fdt:DtmVariable xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:name=\"B\"/></Parameter>");
}

// Covers input that LoadXML must refuse and a null root that GenerateXML must refuse, each with
// its error text.
TEST(VariableList, Failures)
{
    // The loader and the direct parse below share this cache, so their error texts come from the
    // same source and can be compared.
    auto cache = std::make_shared<xml::SchemaCache>();
    const std::string open = std::string(kRoot) + ">";
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // nullptr: the schema cache's own text
    } cases[] = {
        {"other root", "<Variables/>", kRootMissing},
        {"command type of the definitions", open + "<Parameter><Commands commandType=\"action\"/></Parameter></Parameters>", nullptr},
        {"negative function id", open + "<Parameter><Functions functionId=\"-1\"/></Parameter></Parameters>", nullptr},
        {"no Boolean", open + "<Parameter dirty=\"2\"/></Parameters>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXMLLoad loader;
        std::shared_ptr<CXML_Parameters> root;
        EXPECT_FALSE(loader.LoadXML(c.text, root, cache));
        // Only the wrong root is reported in the loader's own words; the other cases must pass on
        // the text of the schema cache.
        if (c.error) {
            EXPECT_EQ(loader.errorString(), c.error);
        } else {
            xml::Document parsed;
            // Parses the same input again to obtain the expected message. The test stops if this
            // parse succeeds, as there would be no error to compare with.
            ASSERT_FALSE(cache->ParseText(c.text, parsed));
            EXPECT_EQ(loader.errorString(), cache->ParseErrorText(parsed));
            // Without this check, two empty messages would count as a match.
            EXPECT_NE(loader.errorString(), "");
        }
    }
    // A null root must give false and the general writing message.
    CXMLLoad nothing;
    std::string text;
    EXPECT_FALSE(nothing.GenerateXML(text, nullptr));
    EXPECT_EQ(nothing.errorString(), kWritingFailed);
}

// Covers the six names that registerClasses adds, each requested as the type its factory makes.
TEST(VariableList, ClassesAreCreatedByProgId)
{
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<CXMLLoad>("CommandArgs.CXMLLoad"));
    EXPECT_TRUE(registry.createAs<CXML_Parameters>("CommandArgs.CXML_Parameters"));
    EXPECT_TRUE(registry.createAs<CXML_Parameter>("CommandArgs.CXML_Parameter"));
    EXPECT_TRUE(registry.createAs<CXML_Commands>("CommandArgs.CXML_Commands"));
    EXPECT_TRUE(registry.createAs<CXML_Response>("CommandArgs.CXML_Response"));
    EXPECT_TRUE(registry.createAs<CXML_Functions>("CommandArgs.CXML_Functions"));
}

}  // namespace
