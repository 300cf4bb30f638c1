// Loading a command-definition file of 1,000 commands and 5,000 parameters through the model's
// CXMLLoad.Load (parse, validation, object tree), beside a bare libxml2 read of the same file
// with XSD validation against the same schemas (the baseline). Goal: within 2x of the baseline.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "PandevCommand/CXMLLoad.h"
#include "os/Paths.h"
#include "xml/SchemaCache.h"

namespace {

using namespace PandevCommand;

constexpr int kCommands = 1000;
constexpr int kParameters = 5000;

// prefix and number; appended rather than added, which GCC 12 misreads as an overlapping copy.
std::string numbered(std::string prefix, int n)
{
    prefix.append(std::to_string(n));
    return prefix;
}

std::shared_ptr<CXML_ParameterName> fieldName(const std::string& text)
{
    auto name = std::make_shared<CXML_ParameterName>();
    name->name(text);
    return name;
}

std::shared_ptr<CXML_FDT> definitions()
{
    auto root = std::make_shared<CXML_FDT>();
    root->deviceComment("Generated for the load benchmark");
    root->hartRevision("7");
    for (int c = 0; c < kCommands; ++c) {
        auto command = std::make_shared<CXML_HARTCommand>();
        command->commandNumber(static_cast<int16_t>(c));
        command->commandComment(numbered("Command ", c));
        command->commandType(c % 2 ? fdt_write : fdt_read);
        auto request = std::make_shared<CXML_Request>();
        request->ParameterName()->Add(fieldName(numbered("$", c % 256)));
        request->ParameterName()->Add(fieldName(numbered("P", (c * 5) % kParameters)));
        command->Request(request);
        auto response = std::make_shared<CXML_Response>();
        for (int r = 0; r < 3; ++r) {
            auto code = std::make_shared<CXML_CmdResponseCode>();
            code->responseCodeNumber(static_cast<int16_t>(r * 8));
            code->responseCodeMessage(numbered("Response code ", r * 8));
            code->responseCodeType(r == 0 ? fdt_ok : r == 1 ? fdt_warning : fdt_error);
            response->CmdResponseCode()->Add(code);
        }
        for (int f = 0; f < 5; ++f) {
            response->ParameterName()->Add(fieldName(numbered("P", (c * 5 + f) % kParameters)));
        }
        command->Response(response);
        root->HARTCommand()->Add(command);
    }
    for (int p = 0; p < kParameters; ++p) {
        auto parameter = std::make_shared<CXML_CmdParameter>();
        const std::string name = numbered("P", p);
        parameter->id(name);
        parameter->dataType(p % 3 ? fdt_float : fdt_enumerator);
        parameter->size(4);
        parameter->tableCode(static_cast<int16_t>(p % 3 ? 0 : 2));
        parameter->opc(p % 2 == 0);
        parameter->parameterComment(numbered("Parameter ", p));
        parameter->ParameterName(fieldName(name));
        root->CmdParameter()->Add(parameter, name);
    }
    return root;
}

// The generated file, written once per run into a temporary folder removed at exit.
class DefinitionFile {
public:
    DefinitionFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pandev-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_folder = pattern;
            m_file = m_folder / "38_201_5_1033_cmd.xml";
            CXMLLoad writer;
            if (!writer.Generate(m_file.string(), definitions())) {
                m_file.clear();
            }
        }
    }
    ~DefinitionFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

const DefinitionFile& definitionFile()
{
    static const DefinitionFile file;
    return file;
}

void noErrors(void*, const char*, ...) {}

void BareParseAndValidate(benchmark::State& state)
{
    const auto& file = definitionFile().file();
    const std::string schemaFile = (os::nativePath(os::programFolder() + "\\..\\XML") / "PandevCommandSchema.xml").string();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaFile.c_str());
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
    xmlSchemaFreeParserCtxt(parser);
    if (file.empty() || !schema) {
        state.SkipWithError("no file or no schema");
        return;
    }
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidErrors(validator, &noErrors, &noErrors, nullptr);
        const int result = doc ? xmlSchemaValidateDoc(validator, doc) : -1;
        xmlSchemaFreeValidCtxt(validator);
        xmlFreeDoc(doc);
        if (result != 0) {
            state.SkipWithError("the file does not validate");
            break;
        }
    }
    xmlSchemaFree(schema);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BareParseAndValidate)->Unit(benchmark::kMillisecond);

// A schema cache kept across loads, as a long-lived owner keeps it.
void ModelLoad(benchmark::State& state)
{
    const auto& file = definitionFile().file();
    auto cache = std::make_shared<xml::SchemaCache>();
    for (auto _ : state) {
        CXMLLoad loader;
        std::shared_ptr<CXML_FDT> root;
        if (!loader.Load(file.string(), root, cache) || root->CmdParameter()->Count() != kParameters) {
            state.SkipWithError(loader.errorString().c_str());
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(ModelLoad)->Unit(benchmark::kMillisecond);

// Each load with a cache of its own: the schemas are registered and compiled every time.
void ModelLoadOwnCache(benchmark::State& state)
{
    const auto& file = definitionFile().file();
    for (auto _ : state) {
        CXMLLoad loader;
        std::shared_ptr<CXML_FDT> root;
        if (!loader.Load(file.string(), root, nullptr)) {
            state.SkipWithError(loader.errorString().c_str());
            break;
        }
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(ModelLoadOwnCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
