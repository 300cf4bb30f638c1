/*
 * Checks the command definition classes from the outside: objects are built in memory or parsed
 * from text, written out by CXMLLoad or the stored helper, and compared with exact strings.
 * fullDefinition() and kFullDefinition are a pair, the object form and the text form of one
 * definition, so a change to either needs the same change in the other. The tests share nothing
 * beyond these constants and builders; each makes the loaders, roots and schema caches it needs.
 * Exact comparison means that attribute order, defaults, tabs and line ends all count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/Registration.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"
#include "fdt/Language.h"
#include "fdt/Protocol.h"
#include "fdt/SubProtocol.h"
#include "fdt/VersionInformation.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

using models::testing::kReadingFailed;
using models::testing::stored;
using models::testing::unvalidated;
using models::testing::loaded;
using models::testing::fromRoot;
using models::test::TempFolder;
using namespace PandevCommand;

namespace {

constexpr const char* kRootMissing = "The top level node is not 'FDT'";
constexpr const char* kWritingFailed = "The structure doesn't conform to PandevCommandSchema.xml";
// Stops before the closing bracket of the root tag, so that a test can add root attributes or
// close the tag itself.
constexpr const char* kHead =
    "<?xml version='1.0' encoding='UTF-8'?>\r\n"
    "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"";

std::shared_ptr<CXML_ParameterName> name(std::string text, std::string nodeId = {})
{
    auto n = std::make_shared<CXML_ParameterName>();
    // An empty nodeId is not put at all, because a put attribute is written even when its text is
    // empty, and the element would then carry an empty nodeId.
    if (!nodeId.empty()) {
        n->nodeId(std::move(nodeId));
    }
    n->name(std::move(text));
    return n;
}

std::shared_ptr<fdt::DtmDeviceType> deviceType()
{
    auto type = std::make_shared<fdt::DtmDeviceType>();
    // The obsolete flag is put neither here nor on the version below, yet the expected text has
    // fdt:obsolete="0" on both, so it is written as a default.
    type->setSupported(true);
    type->setManufacturerId(38);
    type->setDeviceTypeId(201);
    type->setName("PT 200");
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setSupported(true);
    version->setName("PT 200");
    version->setVendor("Example Instruments");
    version->setVersion("5.2.1.0");
    version->setDate(com::Date::fromParts(2011, 11, 11));
    type->setVersionInformation(version);
    auto language = std::make_shared<fdt::Language>();
    language->setLanguageId(1033);
    // A new object already has its collection, so Add works without putting a list first. The
    // protocols below and the lists of the root are filled the same way.
    type->SupportedLanguages()->Add(language);
    auto protocol = std::make_shared<fdt::Protocol>();
    protocol->setProtocolId("036D1498-387B-11D4-86E1-00E0987270B9");
    auto sub = std::make_shared<fdt::SubProtocol>();
    sub->setNumber(2);
    protocol->SubProtocols()->Add(sub);
    type->Protocols()->Add(protocol);
    return type;
}

// Every element and every attribute of the format, each attribute put once.
std::shared_ptr<CXML_FDT> fullDefinition()
{
    auto root = std::make_shared<CXML_FDT>();
    // Children first, attributes after: the written order is the declaration order anyway.
    auto parameter = std::make_shared<CXML_CmdParameter>();
    parameter->ParameterName(name("ADDITIONAL_DEVICE_STATUS", "pn1"));
    parameter->parameterComment("Status bytes of command 48");
    parameter->persistent(true);
    parameter->opc(true);
    parameter->tableCode(17);
    parameter->size(25);
    parameter->dataType(fdt_hexString);
    parameter->id("ADDITIONAL_DEVICE_STATUS");
    parameter->nodeId("cp1");
    // The key repeats the text of the ParameterName child, because a loaded definition is keyed by
    // that child and not by id.
    root->CmdParameter()->Add(parameter, "ADDITIONAL_DEVICE_STATUS");

    auto sequence = std::make_shared<CXML_HARTSequence>();
    sequence->sequenceComment("Read the identity");
    sequence->sequenceName("Upload");
    sequence->nodeId("s1");
    auto step = std::make_shared<CXML_CommandSequence>();
    step->commandComment("Read unique identifier");
    step->commandExtension("2");
    // 255 is the highest number the schema takes for a step; 256 is refused in the load failure
    // test.
    step->commandNumber(255);
    step->nodeId("s1c0");
    sequence->CommandSequence()->Add(step);
    root->HARTSequence()->Add(sequence);

    auto command = std::make_shared<CXML_HARTCommand>();
    auto response = std::make_shared<CXML_Response>();
    response->ParameterName()->Add(name("ADDITIONAL_DEVICE_STATUS", "p2"));
    auto code = std::make_shared<CXML_CmdResponseCode>();
    code->responseCodeType(fdt_warning);
    code->responseCodeMessage("Update failure");
    code->responseCodeNumber(8);
    code->nodeId("rc8");
    response->CmdResponseCode()->Add(code);
    response->nodeId("c48rsp");
    command->Response(response);
    auto request = std::make_shared<CXML_Request>();
    request->ParameterName()->Add(name("$0", "p1"));
    request->nodeId("c48req");
    command->Request(request);
    command->commandPriority(7);
    command->progress(50);
    command->entryPoint(fdt_first);
    // From here on, cyclic and the two flags after it are put against their defaults of 0, 1 and
    // 1, so the expected text shows that put values win over defaults.
    command->cyclic(true);
    command->generateErrorMessage(false);
    command->confirmation(false);
    command->commandType(fdt_action);
    command->confirmationId("17");
    command->commandComment("Read additional device status");
    command->commandExtension("1");
    // Highest value of the signed 16-bit member; the load failure test shows 40000 failing.
    command->commandNumber(32767);
    command->nodeId("c48");
    root->HARTCommand()->Add(command);

    root->hartRevision("7");
    root->deviceComment("Pressure transmitter");
    root->DtmDeviceType(deviceType());
    root->nodeId("root");
    return root;
}

// Starts at the root tag, since fromRoot cuts away the XML declaration that stands before it.
// Child elements do not come in the order fullDefinition() adds them: HARTCommand is added last
// but written before HARTSequence and CmdParameter.
const char* const kFullDefinition =
    "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""
    " nodeId=\"root\" deviceComment=\"Pressure transmitter\" hartRevision=\"7\">\r\n"
    "<fdt:DtmDeviceType fdt:supported=\"1\" fdt:obsolete=\"0\" fdt:manufacturerId=\"38\" fdt:deviceTypeId=\"201\""
    " fdt:name=\"PT 200\">\r\n"
    "\t<fdt:VersionInformation fdt:supported=\"1\" fdt:obsolete=\"0\" fdt:name=\"PT 200\""
    " fdt:vendor=\"Example Instruments\" fdt:version=\"5.2.1.0\" fdt:date=\"2011-11-11T00:00:00\"/>\r\n"
    "\t<fdt:SupportedLanguages>\r\n"
    "\t\t<fdt:Language fdt:languageId=\"1033\"/>\r\n"
    "\t</fdt:SupportedLanguages>\r\n"
    "\t<fdt:Protocols>\r\n"
    "\t\t<fdt:Protocol fdt:protocolId=\"036D1498-387B-11D4-86E1-00E0987270B9\">\r\n"
    "\t\t\t<fdt:SubProtocol fdt:number=\"2\"/>\r\n"
    "\t\t</fdt:Protocol>\r\n"
    "\t</fdt:Protocols>\r\n"
    "</fdt:DtmDeviceType>\r\n"
    "<HARTCommand nodeId=\"c48\" commandNumber=\"32767\" commandExtension=\"1\""
    " commandComment=\"Read additional device status\" confirmationId=\"17\" commandType=\"action\""
    " confirmation=\"0\" generateErrorMessage=\"0\" cyclic=\"1\" entryPoint=\"first\" progress=\"50\""
    " commandPriority=\"7\">\r\n"
    "\t<Request nodeId=\"c48req\">\r\n"
    "\t\t<ParameterName nodeId=\"p1\" name=\"$0\"/>\r\n"
    "\t</Request>\r\n"
    "\t<Response nodeId=\"c48rsp\">\r\n"
    "\t\t<CmdResponseCode nodeId=\"rc8\" responseCodeNumber=\"8\" responseCodeMessage=\"Update failure\""
    " responseCodeType=\"warning\"/>\r\n"
    "\t\t<ParameterName nodeId=\"p2\" name=\"ADDITIONAL_DEVICE_STATUS\"/>\r\n"
    "\t</Response>\r\n"
    "</HARTCommand>\r\n"
    "<HARTSequence nodeId=\"s1\" sequenceName=\"Upload\" sequenceComment=\"Read the identity\">\r\n"
    "\t<CommandSequence nodeId=\"s1c0\" commandNumber=\"255\" commandExtension=\"2\""
    " commandComment=\"Read unique identifier\"/>\r\n"
    "</HARTSequence>\r\n"
    "<CmdParameter nodeId=\"cp1\" fdt:id=\"ADDITIONAL_DEVICE_STATUS\" fdt:dataType=\"hexString\" size=\"25\""
    " tableCode=\"17\" opc=\"1\" persistent=\"1\" parameterComment=\"Status bytes of command 48\">\r\n"
    "\t<ParameterName nodeId=\"pn1\" name=\"ADDITIONAL_DEVICE_STATUS\"/>\r\n"
    "</CmdParameter>\r\n"
    "</FDT>\r\n";

// Only commandNumber is put, so every other attribute in the expected text is a default.
// Attributes without a default, such as progress or commandType, are left out altogether.
TEST(CommandDefinition, NewCommandCarriesItsDefaults)
{
    auto root = std::make_shared<CXML_FDT>();
    auto command = std::make_shared<CXML_HARTCommand>();
    command->commandNumber(48);
    root->HARTCommand()->Add(command);
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, root)) << loader.errorString();
    EXPECT_EQ(text, std::string(kHead) + ">\r\n"
                        "<HARTCommand commandNumber=\"48\" commandExtension=\"0\" confirmation=\"1\""
                        " generateErrorMessage=\"1\" cyclic=\"0\" entryPoint=\"only\" commandPriority=\"100\"/>\r\n"
                        "</FDT>\r\n");
    // The defaults are written, not held.
    EXPECT_EQ(command->commandExtension(), "");
    // Reads false although the text just written says confirmation="1". A getter tells what was
    // put and not what will be written, so code that relies on a default must not ask a fresh
    // command for it.
    EXPECT_FALSE(command->confirmation());
    EXPECT_EQ(command->entryPoint(), fdt_entryPoint_Ndef);
    EXPECT_EQ(command->commandPriority(), 0);

    CXML_CmdParameter parameter;
    parameter.size(4);
    // size is the one attribute put; opc and persistent come as defaults, while dataType and
    // tableCode have none and stay out.
    EXPECT_EQ(stored(parameter, "CmdParameter"), "<CmdParameter size=\"4\" opc=\"0\" persistent=\"0\"/>");
    CXML_CommandSequence step;
    EXPECT_EQ(stored(step, "CommandSequence"), "<CommandSequence commandExtension=\"0\"/>");
}

TEST(CommandDefinition, CopyWritesAsTheOriginalSharesItsDataAndKeepsItsOwnAttributes)
{
    const auto root = fullDefinition();
    // The second round copies a command on which nothing was put. A copy that turned unset
    // attributes into put ones would write confirmation="0" where the original writes its default
    // of 1, and the text comparison would fail.
    for (const bool defined : {true, false}) {
        SCOPED_TRACE(defined ? "every attribute defined" : "no attribute defined");
        const auto original = defined ? root->HARTCommand()->Item(1) : std::make_shared<CXML_HARTCommand>();
        const auto copy = original->CopyWithSharedData();
        EXPECT_EQ(stored(*copy, "HARTCommand"), stored(*original, "HARTCommand"));
        // Pointers are compared: where the original has a Request or Response, the copy holds the
        // same object, so a change inside it shows through both commands.
        EXPECT_EQ(copy->Request(), original->Request());
        EXPECT_EQ(copy->Response(), original->Response());

        copy->confirmationId("1900");
        copy->entryPoint(fdt_last);
        EXPECT_NE(original->confirmationId(), "1900");
        EXPECT_NE(original->entryPoint(), fdt_last);
    }
}

TEST(CommandDefinition, FullDefinitionSurvivesGenerateLoadGenerate)
{
    CXMLLoad writer;
    std::string first;
    ASSERT_TRUE(writer.GenerateXML(first, fullDefinition())) << writer.errorString();
    // Pins the first text to a literal, because the later comparisons only show that the texts
    // agree with one another; an attribute lost on every pass would go unnoticed there.
    EXPECT_EQ(fromRoot(first, "FDT"), kFullDefinition);

    // Validated load into a fresh root, written by a fresh loader.
    auto cache = std::make_shared<xml::SchemaCache>();
    CXMLLoad reader;
    std::shared_ptr<CXML_FDT> root;
    ASSERT_TRUE(reader.LoadXML(first, root, cache)) << reader.errorString();
    // A fresh loader has no document left from the load, so the text must come from the objects
    // under root alone.
    CXMLLoad rewriter;
    std::string second;
    ASSERT_TRUE(rewriter.GenerateXML(second, root)) << rewriter.errorString();
    EXPECT_EQ(second, first);

    // The export path: a file loaded and written back as text by the same loader.
    TempFolder folder;
    const auto file = folder.write("26_201_5_1033_cmd.xml", first);
    CXMLLoad exporter;
    std::shared_ptr<CXML_FDT> held;
    ASSERT_TRUE(exporter.Load(file.string(), held, cache)) << exporter.errorString();
    std::string third;
    // With a null root the loader writes the definition it kept from Load; the same call on a
    // loader that holds nothing fails.
    ASSERT_TRUE(exporter.GenerateXML(third, nullptr)) << exporter.errorString();
    EXPECT_EQ(third, first);

    // What was read, through the properties.
    EXPECT_EQ(root->nodeId(), "root");
    EXPECT_EQ(root->hartRevision(), "7");
    ASSERT_TRUE(root->DtmDeviceType());
    EXPECT_EQ(root->DtmDeviceType()->deviceTypeId(), 201);
    // Item counts from 1, so this is the first and only command.
    const auto command = root->HARTCommand()->Item(1);
    EXPECT_EQ(command->commandNumber(), 32767);
    EXPECT_EQ(command->commandType(), fdt_action);
    EXPECT_EQ(command->entryPoint(), fdt_first);
    EXPECT_TRUE(command->cyclic());
    EXPECT_FALSE(command->confirmation());
    EXPECT_EQ(command->progress(), 50);
    EXPECT_EQ(command->commandPriority(), 7);
    EXPECT_EQ(command->Request()->ParameterName()->Item(1)->name(), "$0");
    const auto code = command->Response()->CmdResponseCode()->Item(1);
    EXPECT_EQ(code->responseCodeNumber(), 8);
    EXPECT_EQ(code->responseCodeType(), fdt_warning);
    // Added in capitals and looked up in small letters: keys are compared without regard to case.
    const auto parameter = root->CmdParameter()->Item("additional_device_status");
    EXPECT_EQ(parameter->dataType(), fdt_hexString);
    EXPECT_EQ(parameter->size(), 25);
    EXPECT_EQ(parameter->tableCode(), 17);
    EXPECT_TRUE(parameter->persistent());
    const auto step = root->HARTSequence()->Item(1)->CommandSequence()->Item(1);
    EXPECT_EQ(step->commandNumber(), 255);
    EXPECT_EQ(step->commandExtension(), "2");
}

TEST(CommandDefinition, LoadFailuresNameTheirCause)
{
    auto cache = std::make_shared<xml::SchemaCache>();
    const std::string open = std::string(kHead) + ">";
    // commandNumber has two limits: 40000 gets past the schema but does not fit the signed 16-bit
    // member, whose top is 32767, so reading fails; 65536 is refused by the schema already. Wrong
    // enumeration texts are refused by the schema too, whereas the getters in the enumeration test
    // answer them with the Ndef value.
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // nullptr: the schema cache's own text
    } cases[] = {
        {"number above the 16-bit member", open + "<HARTCommand commandNumber=\"40000\"/></FDT>", kReadingFailed},
        {"other root", "<Foo><HARTCommand/></Foo>", kRootMissing},
        {"no namespace, other root", "<fdt/>", kRootMissing},
        {"case of an enumeration text", open + "<HARTCommand commandType=\"Write\"/></FDT>", nullptr},
        {"unknown entry point", open + "<HARTCommand entryPoint=\"middle\"/></FDT>", nullptr},
        {"unknown data type", open + "<CmdParameter fdt:dataType=\"Float\"/></FDT>", nullptr},
        {"unknown severity", open + "<HARTCommand><Response><CmdResponseCode responseCodeType=\"fatal\"/>"
                                    "</Response></HARTCommand></FDT>", nullptr},
        {"letter in a number", open + "<HARTCommand commandNumber=\"4x\"/></FDT>", nullptr},
        {"beyond 16 bits", open + "<HARTCommand commandNumber=\"65536\"/></FDT>", nullptr},
        {"one-byte sequence step", open + "<HARTSequence><CommandSequence commandNumber=\"256\"/>"
                                          "</HARTSequence></FDT>", nullptr},
        {"one-byte table code", open + "<CmdParameter tableCode=\"300\"/></FDT>", nullptr},
        {"no Boolean", open + "<CmdParameter opc=\"yes\"/></FDT>", nullptr},
        {"not well formed", open + "<HARTCommand></FDT>", nullptr},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loader and root are new for each case and each way of loading, so an error text or a
        // root cannot be left over from an earlier one.
        CXMLLoad loader;
        std::shared_ptr<CXML_FDT> root;
        EXPECT_FALSE(loader.LoadXML(c.text, root, cache));
        // The same text as a definition file.
        const auto file = folder.write("38_201_5_1033_cmd.xml", c.text);
        CXMLLoad fileLoader;
        std::shared_ptr<CXML_FDT> fileRoot;
        EXPECT_FALSE(fileLoader.Load(file.string(), fileRoot, cache));
        if (c.error) {
            // Nothing is asserted about the roots in these cases; only a schema refusal is held to
            // leave them null.
            EXPECT_EQ(loader.errorString(), c.error);
            EXPECT_EQ(fileLoader.errorString(), c.error);
        } else {
            // Parses the same text directly to get the cache's own message. The wording is thus
            // not fixed here; the test asks only that the loader passes it on and that it is not
            // empty.
            xml::Document parsed;
            ASSERT_FALSE(cache->ParseText(c.text, parsed));
            EXPECT_EQ(loader.errorString(), cache->ParseErrorText(parsed));
            EXPECT_NE(loader.errorString(), "");
            EXPECT_EQ(root, nullptr);
            xml::Document parsedFile;
            ASSERT_FALSE(cache->ParseFile(file, parsedFile));
            EXPECT_EQ(fileLoader.errorString(), cache->ParseErrorText(parsedFile));
            EXPECT_NE(fileLoader.errorString(), "");
            EXPECT_EQ(fileRoot, nullptr);
        }
    }

    // No root is passed and none was loaded, so there is nothing to write; the failure leaves the
    // caller's string as it was.
    CXMLLoad nothing;
    std::string text = "untouched";
    EXPECT_FALSE(nothing.GenerateXML(text, nullptr));
    EXPECT_EQ(nothing.errorString(), kWritingFailed);
    EXPECT_EQ(text, "untouched");
}

TEST(CommandDefinition, EnumerationsCompareTextsExactly)
{
    struct Case {
        const char* attribute;
        const char* text;
        int32_t value;
    } commands[] = {
        {"commandType", "read", fdt_read},     {"commandType", "write", fdt_write},
        {"commandType", "action", fdt_action}, {"commandType", "Write", fdt_commandType_Ndef},
        {"commandType", "", fdt_commandType_Ndef},
        {"entryPoint", "first", fdt_first},    {"entryPoint", "intermediate", fdt_intermediate},
        {"entryPoint", "last", fdt_last},      {"entryPoint", "only", fdt_only},
        {"entryPoint", "Only", fdt_entryPoint_Ndef},
    };
    for (const Case& c : commands) {
        const std::string element = std::string("<HARTCommand ") + c.attribute + "=\"" + c.text + "\"/>";
        SCOPED_TRACE(element);
        auto command = loaded<CXML_HARTCommand>(element);
        // Anything other than commandType falls through to entryPoint, so a case for a third
        // attribute would need its own branch.
        const int32_t value = std::string_view(c.attribute) == "commandType" ? int32_t{command->commandType()}
                                                                                 : int32_t{command->entryPoint()};
        // Texts are matched with case: "write" gives fdt_write, while "Write" and the empty text
        // give the Ndef value 0.
        EXPECT_EQ(value, c.value);
        // The text goes back as it was read.
        EXPECT_NE(stored(*command, "HARTCommand").find(std::string(c.attribute) + "=\"" + c.text + "\""), std::string::npos);
    }
    struct CodeCase {
        const char* text;
        Fdt_responseCodeType value;
    } codes[] = {{"error", fdt_error}, {"warning", fdt_warning}, {"ok", fdt_ok}, {"OK", fdt_responseCodeType_Ndef}};
    for (const CodeCase& c : codes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(loaded<CXML_CmdResponseCode>(std::string("<C responseCodeType=\"") + c.text + "\"/>")->responseCodeType(), c.value);
    }
    // The fdt prefix has to be declared for the text to parse, but the namespace it stands for
    // does not matter here: "f" will do.
    EXPECT_EQ(loaded<CXML_CmdParameter>("<P xmlns:fdt=\"f\" fdt:dataType=\"packedAscii\"/>")->dataType(), fdt_packedAscii);
    EXPECT_EQ(loaded<CXML_CmdParameter>("<P xmlns:fdt=\"f\" fdt:dataType=\"PackedAscii\"/>")->dataType(), fdt_dataType_Ndef);
    EXPECT_EQ(loaded<CXML_CmdParameter>("<P xmlns:fdt=\"f\" fdt:dataType=\"dtmSpecific\"/>")->dataType(), fdt_dtmSpecific);

    // A value outside its table is stored as the empty text, and written so.
    CXML_HARTCommand command;
    // 7 is past the last value, 3; the setter reports no error, so a caller learns of a bad value
    // only by reading it back.
    command.commandType(static_cast<Fdt_commandType>(7));
    // Putting the Ndef value counts as a put: entryPoint is written empty and its default "only"
    // no longer appears, whereas the untouched commandExtension still gets its "0".
    command.entryPoint(fdt_entryPoint_Ndef);
    EXPECT_EQ(command.commandType(), fdt_commandType_Ndef);
    EXPECT_EQ(stored(command, "HARTCommand"),
              "<HARTCommand commandExtension=\"0\" commandType=\"\" confirmation=\"1\" generateErrorMessage=\"1\""
              " cyclic=\"0\" entryPoint=\"\" commandPriority=\"100\"/>");
    command.commandType(fdt_write);
    EXPECT_EQ(command.commandType(), fdt_write);
    CXML_CmdParameter parameter;
    // 21 is one past fdt_dtmSpecific, the last data type at 20.
    parameter.dataType(static_cast<Fdt_dataType>(21));
    EXPECT_EQ(parameter.dataType(), fdt_dataType_Ndef);
    parameter.dataType(fdt_float);
    EXPECT_EQ(parameter.dataType(), fdt_float);
    EXPECT_NE(stored(parameter, "CmdParameter").find("fdt:dataType=\"float\""), std::string::npos);
    CXML_CmdResponseCode code;
    code.responseCodeType(static_cast<Fdt_responseCodeType>(4));
    EXPECT_EQ(stored(code, "CmdResponseCode"), "<CmdResponseCode responseCodeType=\"\"/>");
}

TEST(CommandDefinition, ParametersAreKeyedByTheirOwnName)
{
    // Two of the seven parameters get a key, sizes 1 and 7. Size 2 repeats PV, as case is ignored;
    // size 3 has no name, 4 has two, 5 has an empty one and 6 has a name element without the
    // attribute. The root also carries an attribute and a comment that the classes have no member
    // for.
    const std::string text = std::string(kHead) + " origin=\"parser\"><!-- converted -->"
        "<CmdParameter size=\"1\"><ParameterName name=\"PV\"/></CmdParameter>"
        "<CmdParameter size=\"2\"><ParameterName name=\"pv\"/></CmdParameter>"
        "<CmdParameter size=\"3\"/>"
        "<CmdParameter size=\"4\"><ParameterName name=\"A\"/><ParameterName name=\"B\"/></CmdParameter>"
        "<CmdParameter size=\"5\"><ParameterName name=\"\"/></CmdParameter>"
        "<CmdParameter size=\"6\"><ParameterName/></CmdParameter>"
        "<CmdParameter size=\"7\"><ParameterName name=\" SV\"/></CmdParameter>"
        "</FDT>";
    CXMLLoad loader;
    std::shared_ptr<CXML_FDT> root;
    // The null cache leaves out validation, and the parameters that get no key are no error
    // either, so the load succeeds.
    ASSERT_TRUE(loader.LoadXML(text, root, nullptr)) << loader.errorString();
    const auto& parameters = root->CmdParameter();
    ASSERT_EQ(parameters->Count(), 2);
    // Size 1 and not 2: on a repeated key the first parameter stays.
    EXPECT_EQ(parameters->Item("PV")->size(), 1);
    EXPECT_EQ(parameters->Item(" SV")->size(), 7);
    // The key is kept as read, leading blank included.
    EXPECT_EQ(parameters->KeyOf(2), " SV");

    // Written back in place, only the keyed ones remain; what the classes do not know stays.
    std::string out;
    // The null root makes the loader write the document it loaded, which is why origin and the
    // comment survive.
    ASSERT_TRUE(loader.GenerateXML(out, nullptr));
    EXPECT_EQ(fromRoot(out, "FDT"), fromRoot(std::string(kHead), "FDT") + " origin=\"parser\">\r\n"
              "<!-- converted -->\r\n"
              "<CmdParameter size=\"1\" opc=\"0\" persistent=\"0\">\r\n\t<ParameterName name=\"PV\"/>\r\n</CmdParameter>\r\n"
              "<CmdParameter size=\"7\" opc=\"0\" persistent=\"0\">\r\n\t<ParameterName name=\" SV\"/>\r\n</CmdParameter>\r\n"
              "</FDT>\r\n");

    // A parameter with two names answers nothing but keeps and writes both.
    auto twoNames = loaded<CXML_CmdParameter>("<CmdParameter><ParameterName name=\"A\"/><ParameterName name=\"B\"/></CmdParameter>");
    EXPECT_EQ(twoNames->ParameterName(), nullptr);
    EXPECT_EQ(stored(*twoNames, "CmdParameter"),
              "<CmdParameter opc=\"0\" persistent=\"0\"><ParameterName name=\"A\"/><ParameterName name=\"B\"/></CmdParameter>");

    // A command frame: one command and nothing else.
    CXMLLoad frameLoader;
    std::shared_ptr<CXML_FDT> frame;
    ASSERT_TRUE(frameLoader.LoadXML(std::string(kHead) + "><HARTCommand commandNumber=\"3\" confirmationId=\"12\"/></FDT>",
                                    frame, nullptr));
    EXPECT_EQ(frame->HARTCommand()->Count(), 1);
    EXPECT_EQ(frame->HARTCommand()->Item(1)->confirmationId(), "12");
    // Absent lists come back as empty collections, so Count can be called without a null check; an
    // absent single child such as DtmDeviceType comes back as null and needs one.
    EXPECT_EQ(frame->CmdParameter()->Count(), 0);
    EXPECT_EQ(frame->HARTSequence()->Count(), 0);
    EXPECT_EQ(frame->DtmDeviceType(), nullptr);
}

TEST(CommandDefinition, ChildrenKeepTheirOrderAndCount)
{
    // Fields and codes alternate in the Response, which also stands before the two Requests. The
    // expected text below shows both put into the declared order, while the order within each kind
    // stays.
    const std::string text = std::string(kHead) + ">"
        "<HARTCommand commandNumber=\"1\">"
        "<Response><ParameterName name=\"a\"/><CmdResponseCode responseCodeNumber=\"0\"/><ParameterName name=\"b\"/>"
        "<CmdResponseCode responseCodeNumber=\"5\"/></Response>"
        "<Request nodeId=\"r1\"/><Request nodeId=\"r2\"><ParameterName name=\"x\"/></Request>"
        "</HARTCommand>"
        "<HARTSequence><CommandSequence commandNumber=\"3\"/><CommandSequence commandNumber=\"1\" commandExtension=\"\"/>"
        "<CommandSequence commandNumber=\"2\" commandExtension=\"7\"/></HARTSequence>"
        "</FDT>";
    CXMLLoad loader;
    std::shared_ptr<CXML_FDT> root;
    ASSERT_TRUE(loader.LoadXML(text, root, nullptr)) << loader.errorString();
    const auto command = root->HARTCommand()->Item(1);
    // Null because there are two, not because there are none; both are still held and written out
    // below.
    EXPECT_EQ(command->Request(), nullptr);
    ASSERT_TRUE(command->Response());
    EXPECT_EQ(command->Response()->ParameterName()->Count(), 2);
    const auto steps = root->HARTSequence()->Item(1)->CommandSequence();
    ASSERT_EQ(steps->Count(), 3);
    // The first step has no commandExtension and the second has an empty one. Both read as empty
    // text but are written differently, the first with the default "0" and the second as "".
    EXPECT_EQ(steps->Item(1)->commandExtension(), "");
    EXPECT_EQ(steps->Item(2)->commandExtension(), "");

    // A separate writer, given the root, holds no source document, so the text is built from the
    // objects and takes its order from the layouts.
    CXMLLoad writer;
    std::string out;
    ASSERT_TRUE(writer.GenerateXML(out, root)) << writer.errorString();
    EXPECT_EQ(fromRoot(out, "FDT"), fromRoot(std::string(kHead), "FDT") + ">\r\n"
              "<HARTCommand commandNumber=\"1\" commandExtension=\"0\" confirmation=\"1\" generateErrorMessage=\"1\""
              " cyclic=\"0\" entryPoint=\"only\" commandPriority=\"100\">\r\n"
              "\t<Request nodeId=\"r1\"/>\r\n"
              "\t<Request nodeId=\"r2\">\r\n\t\t<ParameterName name=\"x\"/>\r\n\t</Request>\r\n"
              "\t<Response>\r\n"
              "\t\t<CmdResponseCode responseCodeNumber=\"0\"/>\r\n"
              "\t\t<CmdResponseCode responseCodeNumber=\"5\"/>\r\n"
              "\t\t<ParameterName name=\"a\"/>\r\n"
              "\t\t<ParameterName name=\"b\"/>\r\n"
              "\t</Response>\r\n"
              "</HARTCommand>\r\n"
              "<HARTSequence>\r\n"
              "\t<CommandSequence commandNumber=\"3\" commandExtension=\"0\"/>\r\n"
              "\t<CommandSequence commandNumber=\"1\" commandExtension=\"\"/>\r\n"
              "\t<CommandSequence commandNumber=\"2\" commandExtension=\"7\"/>\r\n"
              "</HARTSequence>\r\n"
              "</FDT>\r\n");

    // A put replaces the only Request; beside two it adds a third.
    auto replacement = std::make_shared<CXML_Request>();
    // The command already has two Requests, so this adds a third and the getter stays null. It
    // comes after the writing above, so the compared text has two.
    command->Request(replacement);
    EXPECT_EQ(command->Request(), nullptr);
    auto single = std::make_shared<CXML_HARTCommand>();
    single->Request(std::make_shared<CXML_Request>());
    single->Request(replacement);
    EXPECT_EQ(single->Request(), replacement);
}

TEST(CommandDefinition, ClassesAreCreatedByProgId)
{
    com::ClassRegistry registry;
    // The registry is new, so the names looked up below can come only from this call.
    registerClasses(registry);
    // The list is kept by hand and does not notice a class that is missing both here and in
    // registerClasses, so a new class has to be added in both places.
    EXPECT_TRUE(registry.createAs<CXMLLoad>("PandevCommand.CXMLLoad"));
    EXPECT_TRUE(registry.createAs<CXML_FDT>("PandevCommand.CXML_FDT"));
    EXPECT_TRUE(registry.createAs<CXML_HARTCommand>("PandevCommand.CXML_HARTCommand"));
    EXPECT_TRUE(registry.createAs<CXML_Request>("PandevCommand.CXML_Request"));
    EXPECT_TRUE(registry.createAs<CXML_Response>("PandevCommand.CXML_Response"));
    EXPECT_TRUE(registry.createAs<CXML_ParameterName>("PandevCommand.CXML_ParameterName"));
    EXPECT_TRUE(registry.createAs<CXML_CmdResponseCode>("PandevCommand.CXML_CmdResponseCode"));
    EXPECT_TRUE(registry.createAs<CXML_CmdParameter>("PandevCommand.CXML_CmdParameter"));
    EXPECT_TRUE(registry.createAs<CXML_HARTSequence>("PandevCommand.CXML_HARTSequence"));
    EXPECT_TRUE(registry.createAs<CXML_CommandSequence>("PandevCommand.CXML_CommandSequence"));
}

}  // namespace
