#pragma once
// What the converter tests share: message boxes answered and recorded by the process-wide
// user-message service, a program folder without the default command definitions, and the
// generated text read back through the command model's validating loader.

#include "DescriptionReader/CSVD_parser.h"
#include "PandevCommand/CXMLLoad.h"

#include "os/Paths.h"
#include "plinth/UserMessageService.h"
#include "support/ProcessWideMessages.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DescriptionReader::testing {

// The description every edge of the converter is measured against.
inline constexpr const char* kSample = R"([General]
VendorId = "0x1A"
DeviceId = "5"
Vendor = "Vendor x"
Nickname = "fx"
DevTypeText = "Flow x"
[Objects]
OBJECT A { TYPE = UINT[16]; }
OBJECT B { TYPE = FLOAT; }
OBJECT F { TYPE = BOOLEAN; }
[Records]
RECORD R1 { FIELDS = {A,2,0,HL}, {B,4,0,HL}; READREQUEST = 128, 0; WRITEREQUEST = 128, 0, FIELDS; }
)";

// The device identity a description needs to be converted at all; put before a description's
// other sections.
inline constexpr const char* kIdentity = "[GENERAL]\nVENDORID = \"0x1A\"\nDEVICEID = \"5\"\n";

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_schemas->SetSchemaPath(os::nativePath(os::programFolder() + "\\..\\XML").string());
        m_service->SetResponder([](const plinth::UserMessage&) { return plinth::UserMessage::kOk; });
    }

    // From here on the program folder has no default command definitions beside it.
    void withoutDefaultCommands() {
        testenv::folder().write("bin/.keep", "");
        testenv::setProgramFolder(testenv::folder().path() / "bin");
    }

    // A new converter's text for the description, initialised with the tests' schema cache.
    std::string convert(std::string_view description) {
        auto parser = std::make_shared<CSVD_parser>();
        parser->Initialize(m_schemas);
        return parser->ParseBytes(description);
    }

    // The generated text as the command model loads it, validated; nothing when it does not load.
    std::shared_ptr<PandevCommand::CXML_FDT> load(const std::string& text) {
        PandevCommand::CXMLLoad loader;
        std::shared_ptr<PandevCommand::CXML_FDT> root;
        if (!loader.LoadXML(text, root, m_schemas)) {
            ADD_FAILURE() << loader.errorString() << "\n" << text;
            return nullptr;
        }
        return root;
    }

    const std::vector<plinth::UserMessage>& messageBoxes() const { return m_service->Messages(); }

    std::shared_ptr<xml::SchemaCache> m_schemas = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<plinth::UserMessageService> m_service = plinth::UserMessageService::processWide();
};

// The names of a request or response, in order.
template <class List>
std::vector<std::string> namesOf(const std::shared_ptr<List>& list) {
    std::vector<std::string> names;
    if (list) {
        for (const auto& entry : *list->ParameterName())
            names.push_back(entry->name());
    }
    return names;
}

} // namespace DescriptionReader::testing
