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

#include "GeneratedDefinitions.h"
#include "PandevCommand/CXMLLoad.h"
#include "os/Paths.h"
#include "xml/SchemaCache.h"

namespace {

using namespace PandevCommand;

constexpr int kCommands = 1000;
constexpr int kParameters = 5000;

const bench::DefinitionFile& definitionFile()
{
    static const bench::DefinitionFile file(kCommands, kParameters);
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
