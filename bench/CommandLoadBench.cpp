// Loading a command-definition file of 1,000 commands and 5,000 parameters through the model's
// CXMLLoad.Load (parse, validation, object tree), beside a bare libxml2 read of the same file
// as the loader reads it (white space dropped, compact text, no network) with XSD validation
// against the same compiled schema (the baseline). ModelLoad reports its ratio to the
// baseline. Goal: within 2x of the baseline.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BaselineRatio.h"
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

// The options the loader parses with; its own tree builder drops white-space text as
// XML_PARSE_NOBLANKS does.
constexpr int kLoaderOptions =
    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES | XML_PARSE_NOWARNING;

using Schema = std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)>;

// The schema the loader compiles for the file: one that imports the schema of each namespace
// the file declares, in the loader's order.
Schema loaderSchema()
{
    const auto folder = os::nativePath(os::programFolder() + "\\..\\XML");
    std::string text = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    for (const std::string name : {"FDTDataTypesSchema.xml", "PandevCommandSchema.xml"}) {
        const std::string path = std::filesystem::absolute(folder / name).lexically_normal().string();
        xmlChar* uri = xmlPathToURI(reinterpret_cast<const xmlChar*>(path.c_str()));
        text += "<xs:import namespace=\"x-schema:" + name + "\" schemaLocation=\"" + reinterpret_cast<const char*>(uri) +
                "\"/>";
        xmlFree(uri);
    }
    text += "</xs:schema>";
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
    Schema schema(parser ? xmlSchemaParse(parser) : nullptr, &xmlSchemaFree);
    xmlSchemaFreeParserCtxt(parser);
    return schema;
}

// One bare read and validation, with the defaults the schema supplies put into the tree as the
// loader has them put.
bool bareLoad(const std::filesystem::path& file, xmlSchemaPtr schema)
{
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, kLoaderOptions);
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidOptions(validator, XML_SCHEMA_VAL_VC_I_CREATE);
    xmlSchemaSetValidErrors(validator, &noErrors, &noErrors, nullptr);
    const int result = doc ? xmlSchemaValidateDoc(validator, doc) : -1;
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    return result == 0;
}

// One load through the model; the error text when it fails.
std::string modelLoad(const std::filesystem::path& file, const std::shared_ptr<xml::SchemaCache>& cache)
{
    CXMLLoad loader;
    std::shared_ptr<CXML_FDT> root;
    if (!loader.Load(file.string(), root, cache)) {
        return loader.errorString();
    }
    if (root->CmdParameter()->Count() != kParameters) {
        return "parameters are missing";
    }
    benchmark::DoNotOptimize(root);
    return {};
}

void BareParseAndValidate(benchmark::State& state)
{
    const auto& file = definitionFile().file();
    const Schema schema = loaderSchema();
    if (file.empty() || !schema.get()) {
        state.SkipWithError("no file or no schema");
        return;
    }
    for (auto _ : state) {
        if (!bareLoad(file, schema.get())) {
            state.SkipWithError("the file does not validate");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BareParseAndValidate)->Unit(benchmark::kMillisecond);

// A schema cache kept across loads, as a long-lived owner keeps it.
void ModelLoad(benchmark::State& state)
{
    const auto& file = definitionFile().file();
    const Schema schema = loaderSchema();
    auto cache = std::make_shared<xml::SchemaCache>();
    if (file.empty() || !schema.get()) {
        state.SkipWithError("no file or no schema");
        return;
    }
    for (auto _ : state) {
        if (const std::string error = modelLoad(file, cache); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
    state.counters["ratio_to_bare_libxml2"] =
        bench::ratioToBaseline([&] { modelLoad(file, cache); }, [&] { bareLoad(file, schema.get()); }, 10);
}
BENCHMARK(ModelLoad)->Unit(benchmark::kMillisecond);

// Each load with a cache of its own: the schemas are registered and compiled every time.
void ModelLoadOwnCache(benchmark::State& state)
{
    const auto& file = definitionFile().file();
    for (auto _ : state) {
        if (const std::string error = modelLoad(file, nullptr); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(ModelLoadOwnCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
