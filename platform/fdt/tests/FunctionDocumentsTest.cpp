// The documents of the function catalogue through their converters: what they write validates
// against the shipped schemas and reads back the same; what does not read says why.
#include "fdt/FunctionCall.h"
#include "fdt/FunctionDocument.h"
#include "fdt/OperationPhase.h"
#include "fdt/UserInformation.h"

#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::shared_ptr<fdt::FunctionEntry> function(std::int32_t id, const char* name, bool separator = false) {
    auto entry = std::make_shared<fdt::FunctionEntry>();
    entry->setFunctionId(id);
    entry->setName(name);
    entry->setLabel(std::string(name) + " label");
    entry->setDescriptor(std::string(name) + " & more");
    entry->setUserInterface(true);
    entry->setExclusive(id > 100);
    auto attributes = std::make_shared<fdt::FunctionAttributes>();
    attributes->setSeparator(separator);
    entry->setAttributes(attributes);
    return entry;
}

// A root group with one entry of each kind and a sub-group.
std::shared_ptr<fdt::FunctionDocument> sampleDocument() {
    auto root = std::make_shared<fdt::FunctionGroup>();
    root->setName("HART device");
    root->setLabel("HART");
    root->setDescriptor("Functions of the HART device");
    root->Functions()->Add(function(0, "-/-", true));
    root->Functions()->Add(function(101, "Identification"));
    for (std::int32_t application : {fdt::ApplicationId::fdtOnlineParameterize, 42}) {
        auto standard = std::make_shared<fdt::StandardFunctionEntry>();
        standard->setApplicationId(std::make_shared<fdt::ApplicationId>(application));
        standard->setFunctionId(105);
        standard->setName("Parameterize");
        standard->setAttributes(std::make_shared<fdt::FunctionAttributes>());
        root->StandardFunctions()->Add(standard);
    }
    auto document = std::make_shared<fdt::DocumentEntry>();
    document->setPath("C:\\doc.pdf");
    document->setName("Device document");
    document->Viewers()->Add("IEXPLORE.EXE");
    root->Documents()->Add(document);
    auto editors = std::make_shared<fdt::FunctionGroup>();
    editors->setName("Editors");
    editors->setAttributes(std::make_shared<fdt::FunctionAttributes>());
    editors->Functions()->Add(function(120, "Commands"));
    root->FunctionGroups()->Add(editors);

    auto result = std::make_shared<fdt::FunctionDocument>();
    result->setRootGroup(root);
    return result;
}

std::vector<std::int32_t> functionIds(const fdt::FunctionGroup& group) {
    std::vector<std::int32_t> ids;
    for (const auto& entry : *group.Functions())
        ids.push_back(entry->functionId());
    return ids;
}

TEST(FunctionDocument, WritesValidatesReadsBackAndWritesTheSameText) {
    fdt::FunctionsConverter converter;
    std::string text;
    ASSERT_TRUE(converter.Write(sampleDocument(), text)) << converter.errorString();
    EXPECT_TRUE(text.starts_with("<?xml version='1.0' encoding='UTF-8'?>")) << text;
    EXPECT_NE(text.find("<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\">"), std::string::npos) << text;
    EXPECT_NE(text.find("applicationId=\"fdtOnlineParameterize\""), std::string::npos) << text;
    EXPECT_NE(text.find("applicationId=\"42\""), std::string::npos) << text;

    std::shared_ptr<fdt::FunctionDocument> read;
    ASSERT_TRUE(converter.Read(text, read, std::make_shared<xml::SchemaCache>())) << converter.errorString();
    const auto& root = *read->RootGroup();
    EXPECT_EQ(root.descriptor(), "Functions of the HART device");
    EXPECT_EQ(root.Attributes(), nullptr);
    EXPECT_EQ(functionIds(root), (std::vector<std::int32_t>{0, 101}));
    const auto& separator = *root.Functions()->Item(1);
    EXPECT_TRUE(separator.Attributes()->separator());
    EXPECT_TRUE(separator.Attributes()->enabled());
    EXPECT_FALSE(separator.exclusive());
    EXPECT_EQ(root.Functions()->Item(2)->descriptor(), "Identification & more");
    EXPECT_TRUE(root.Functions()->Item(2)->exclusive());
    EXPECT_EQ(root.StandardFunctions()->Item(1)->ApplicationId()->id(), 12);
    EXPECT_EQ(root.StandardFunctions()->Item(2)->ApplicationId()->id(), 42);
    EXPECT_EQ(root.Documents()->Item(1)->path(), "C:\\doc.pdf");
    EXPECT_EQ(root.Documents()->Item(1)->Viewers()->Item(1), "IEXPLORE.EXE");
    EXPECT_EQ(functionIds(*root.FunctionGroups()->Item(1)), (std::vector<std::int32_t>{120}));

    std::string again;
    ASSERT_TRUE(converter.Write(read, again));
    EXPECT_EQ(again, text);
}

TEST(FunctionDocument, WithoutARootGroupNothingIsWritten) {
    fdt::FunctionsConverter converter;
    std::string text = "kept";
    EXPECT_FALSE(converter.Write(std::make_shared<fdt::FunctionDocument>(), text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(converter.errorString(), "The function document has no group");
    EXPECT_FALSE(converter.Write(nullptr, text));
}

TEST(SmallDocuments, WriteValidateAndReadBack) {
    auto cache = std::make_shared<xml::SchemaCache>();

    auto call = std::make_shared<fdt::FunctionCall>();
    call->setFunctionId(105);
    fdt::FunctionCallConverter calls;
    std::string text;
    ASSERT_TRUE(calls.Write(call, text));
    std::shared_ptr<fdt::FunctionCall> readCall;
    ASSERT_TRUE(calls.Read(text, readCall, cache)) << calls.errorString();
    EXPECT_EQ(readCall->functionId(), 105);

    auto user = std::make_shared<fdt::UserInformation>();
    user->setUserLevel(3);
    user->setUserName("Ann");
    user->setProjectName("Plant <1>");
    user->setOemService(true);
    fdt::UserInformationConverter users;
    ASSERT_TRUE(users.Write(user, text));
    std::shared_ptr<fdt::UserInformation> readUser;
    ASSERT_TRUE(users.Read(text, readUser, cache)) << users.errorString();
    EXPECT_EQ(readUser->userLevel(), 3);
    EXPECT_EQ(readUser->userName(), "Ann");
    EXPECT_EQ(readUser->projectName(), "Plant <1>");
    EXPECT_FALSE(readUser->administrator());
    EXPECT_TRUE(readUser->oemService());

    auto phase = std::make_shared<fdt::OperationPhase>();
    phase->setOperationPhase(2);
    fdt::OperationPhaseConverter phases;
    ASSERT_TRUE(phases.Write(phase, text));
    std::shared_ptr<fdt::OperationPhase> readPhase;
    ASSERT_TRUE(phases.Read(text, readPhase, cache)) << phases.errorString();
    EXPECT_EQ(readPhase->operationPhase(), 2);
}

TEST(SmallDocuments, ReadWhatTheyCanAndSayWhyNot) {
    struct Case {
        const char* text;
        bool reads;
        const char* errorPart; // of errorString when it does not read
    };
    const Case cases[] = {
        // Without the namespace a document is only parsed, and its values still have to convert.
        {"<FDT><UserInformation userLevel=\"4\" userName=\"Bo\"/></FDT>", true, ""},
        {"<FDT><UserInformation userLevel=\"high\"/></FDT>", false, "Type mismatch"},
        {"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><UserInformation userLevel=\"high\"/></FDT>", false,
         "'high' is not a valid value"},
        {"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><UserInformation userLevel=\"0\"/></FDT>", true, ""},
        {"<FDT><OperationPhase operationPhase=\"2\"/></FDT>", false, "The document has no 'UserInformation'"},
        {"<User userLevel=\"4\"/>", false, "The top level node is not 'FDT'"},
        {"", false, ""},
        {"<FDT><UserInformation", false, "line 1"},
    };
    auto cache = std::make_shared<xml::SchemaCache>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fdt::UserInformationConverter converter;
        std::shared_ptr<fdt::UserInformation> user;
        EXPECT_EQ(converter.Read(c.text, user, cache), c.reads);
        EXPECT_EQ(user != nullptr, c.reads);
        if (!c.reads) {
            EXPECT_NE(converter.errorString().find(c.errorPart), std::string::npos) << converter.errorString();
        }
    }
}

} // namespace
