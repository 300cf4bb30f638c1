// Every XML format's schema, checked against sample documents: the samples must validate,
// the broken ones must fail for the reason they were written for.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Sample {
    const char* file;           // <Format>.<what>.xml, checked against <Format>Schema.xml
    const char* expectedError;  // nullptr: the sample must validate
};

const Sample kSamples[] = {
    {"AlertLexicon.sample.xml", nullptr},
    {"AlertLexicon.ui1-256.invalid.xml", "attribute 'byteValue': '256' is not a valid value"},
    {"AlertLexicon.empty-enumerations.sample.xml", nullptr},
    {"CommandArgs.sample.xml", nullptr},
    {"CommandArgs.command-type.invalid.xml", "attribute 'commandType': [facet 'enumeration']"},
    {"CommandArgs.extended-command.sample.xml", nullptr},
    {"DTMAuditTrail.sample.xml", nullptr},
    {"DTMAuditTrail.index.invalid.xml", "attribute 'index': 'first' is not a valid value"},
    {"DTMDeviceStatus.sample.xml", nullptr},
    {"DTMDeviceStatus.status-text.invalid.xml", "}statusFlag': 'Not connected' is not a valid value"},
    {"DTMDocumentation.sample.xml", nullptr},
    {"DTMDocumentation.entry-after-picture.invalid.xml", "Entry': This element is not expected"},
    {"DTMFunctionCall.sample.xml", nullptr},
    {"DTMFunctions.sample.xml", nullptr},
    {"DTMFunctions.application-id.invalid.xml", "attribute 'applicationId': 'fdtAnything' is not a valid value"},
    {"DTMFunctions.order.invalid.xml", "Function': This element is not expected"},
    {"DTMItemList.sample.xml", nullptr},
    {"DTMItemList.value-before-time.invalid.xml", "TimeStamp': This element is not expected"},
    {"DTMOnlineCompare.sample.xml", nullptr},
    {"DTMOnlineCompare.communication-error.sample.xml", nullptr},
    {"DTMOnlineCompare.result-and-error.invalid.xml", "CommunicationError': This element is not expected"},
    {"DTMOnlineCompare.without-status-flag.invalid.xml", "The attribute 'statusFlag' is required"},
    {"DTMParameter.sample.xml", nullptr},
    {"DTMParameter.variables-after-address.invalid.xml", "Variables': This element is not expected"},
    {"FDTHARTChannelParameter.sample.xml", nullptr},
    {"FDTHARTChannelParameter.data-type-text.invalid.xml", "attribute 'dataType': 'float' is not a valid value"},
    {"DTMTopology.sample.xml", nullptr},
    {"DTMTopology.without-list.invalid.xml", "SystemTag': This element is not expected"},
    {"FDTOperationPhase.sample.xml", nullptr},
    {"FDTUserInformation.sample.xml", nullptr},
    {"FDTUserInformation.user-level.invalid.xml", "attribute 'userLevel': 'planningEngineer' is not a valid value"},
    {"PandevCommand.sample.xml", nullptr},
    {"PandevCommand.any-order.sample.xml", nullptr},
    {"PandevCommand.command-type.invalid.xml", "The value 'Write' is not an element of the set"},
    {"PandevCommand.ui2-65536.invalid.xml", "attribute 'commandNumber': '65536' is not a valid value"},
    {"PandevCommand.sequence-ui1.invalid.xml", "CommandSequence', attribute 'commandNumber': '523'"},
    {"PandevCommand.empty-enumerations.sample.xml", nullptr},
    {"PandevCommand.misspelt-attribute.invalid.xml", "The attribute 'comandType' is not allowed"},
    {"ParameterList.sample.xml", nullptr},
    {"ParameterList.two-values.invalid.xml", "StringData': This element is not expected"},
    {"ScreenPlan.sample.xml", nullptr},
    {"ScreenPlan.any-order.sample.xml", nullptr},
    {"ScreenPlan.two-proportions.invalid.xml", "Proportions': This element is not expected"},
    {"ScreenPlan.two-controls.invalid.xml", "Control': This element is not expected"},
    {"ScreenPlan.button-proportions.invalid.xml", "Proportions': This element is not expected"},
    {"ScreenPlan.operating-mode.invalid.xml", "The value 'Online' is not an element of the set"},
    {"ScreenPlan.file-data.invalid.xml", "attribute 'data': 'not Base64!' is not a valid value"},
    {"ScreenPlan.negative-positions.sample.xml", nullptr},
    {"ScreenPlan.short-range.invalid.xml", "attribute 'min': [facet 'minInclusive'] The value '-32769'"},
    {"ScreenPlan.misspelt-attribute.invalid.xml", "The attribute 'layout' is not allowed"},
    {"ServiceEntries.sample.xml", nullptr},
    {"ZEBAccessInformation.sample.xml", nullptr},
    {"ZEBAccessInformation.data-type.invalid.xml", "The value 'Float' is not an element of the set"},
    {"ZEBAccessInformation.empty-data-type.sample.xml", nullptr},
    {"ZEBFunctionAccess.sample.xml", nullptr},
    {"ZEBFunctionAccess.enumerator-index.invalid.xml", "}index': 'first' is not a valid value"},
    {"ZEBParameterAccess.sample.xml", nullptr},
    {"ZEBParameterAccess.time.invalid.xml", "}time': '06.05.2024 07:08' is not a valid value"},
};

fs::path programFolder() {
    if (const char* folder = std::getenv("PANDEV_PROGRAM_FOLDER"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Collects libxml2's messages while it lives, whichever context raises them.
class ErrorSink {
public:
    ErrorSink() { xmlSetStructuredErrorFunc(&text_, kCollect); }
    ~ErrorSink() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    ErrorSink(const ErrorSink&) = delete;
    ErrorSink& operator=(const ErrorSink&) = delete;

    static constexpr xmlStructuredErrorFunc kCollect = [](void* sink, auto error) {
        if (error != nullptr && error->message != nullptr) {
            static_cast<std::string*>(sink)->append(error->message);
        }
    };
    std::string& text() { return text_; }

private:
    std::string text_;
};

struct Outcome {
    bool valid;
    std::string errors;
};

// Compiles the schema from its file (imports resolve beside it) and validates the sample.
// Empty when the schema or the sample itself cannot be read.
std::optional<Outcome> validate(const fs::path& schemaFile, const fs::path& sampleFile) {
    ErrorSink sink;
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewParserCtxt(schemaFile.c_str()), xmlSchemaFreeParserCtxt);
    if (!parser) {
        ADD_FAILURE() << "no parser context for " << schemaFile;
        return std::nullopt;
    }
    xmlSchemaSetParserStructuredErrors(parser.get(), ErrorSink::kCollect, &sink.text());
    std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(parser.get()), xmlSchemaFree);
    if (!schema) {
        ADD_FAILURE() << schemaFile << " does not compile: " << sink.text();
        return std::nullopt;
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadFile(sampleFile.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!document) {
        ADD_FAILURE() << sampleFile << " does not parse: " << sink.text();
        return std::nullopt;
    }
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(
        xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validator.get(), ErrorSink::kCollect, &sink.text());
    const bool valid = xmlSchemaValidateDoc(validator.get(), document.get()) == 0;
    return Outcome{valid, sink.text()};
}

TEST(SchemaSamples, SamplesValidateAndBrokenOnesFailForTheirReason) {
    const fs::path xmlFolder = programFolder() / ".." / "XML";
    const fs::path samplesFolder = PANDEV_SCHEMA_SAMPLES_DIR;
    std::set<std::string> listed;
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        listed.insert(sample.file);
        const std::string file = sample.file;
        const fs::path schemaFile = xmlFolder / (file.substr(0, file.find('.')) + "Schema.xml");
        const std::optional<Outcome> outcome = validate(schemaFile, samplesFolder / file);
        if (!outcome) {
            continue;
        }
        if (sample.expectedError == nullptr) {
            EXPECT_TRUE(outcome->valid) << outcome->errors;
        } else {
            EXPECT_FALSE(outcome->valid);
            EXPECT_NE(outcome->errors.find(sample.expectedError), std::string::npos) << outcome->errors;
        }
    }
    // A sample dropped into the folder without a row here would never be checked.
    for (const fs::directory_entry& entry : fs::directory_iterator(samplesFolder)) {
        EXPECT_TRUE(listed.contains(entry.path().filename().string())) << entry.path() << " has no row";
    }
}

}  // namespace
