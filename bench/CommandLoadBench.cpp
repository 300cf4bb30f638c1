// Loading a command-definition file of 30, 300 and 1,000 commands (five parameters a command)
// through the model's CXMLLoad.Load (parse, validation, object tree), beside a bare libxml2 read
// of the same file as the loader reads it (white space dropped, compact text, no network) with
// XSD validation against the same compiled schema (the baseline). ModelLoad reports its ratio to
// the baseline. Goal: within 1.2x of the baseline. Both sides settle the heap they leave (see
// settleHeap).
// Generation: CXMLLoad.GenerateXML of the loaded tree, beside libxml2 writing the same document
// (the generated text parsed into a libxml2 tree, white space kept) to memory. Generate reports
// its ratio to that baseline. Goal: within 2x.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <cstdlib>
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

constexpr int kParametersPerCommand = 5;

const bench::DefinitionFile& definitionFile(int64_t commands)
{
    static const bench::DefinitionFile small(30, 30 * kParametersPerCommand);
    static const bench::DefinitionFile medium(300, 300 * kParametersPerCommand);
    static const bench::DefinitionFile large(1000, 1000 * kParametersPerCommand);
    return commands <= 30 ? small : commands <= 300 ? medium : large;
}

void noErrors(void*, const char*, ...) {}

// Each side ends by asking for one block of the C library's larger sizes, which makes it sort
// the blocks freed so far. Without it the side that runs next pays for sorting what the other
// freed, and the ratio says more about the order of the turns than about either side.
void settleHeap()
{
    void* block = std::malloc(4096);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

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
    settleHeap();
    return result == 0;
}

// One load through the model; the error text when it fails.
std::string modelLoad(const std::filesystem::path& file, const std::shared_ptr<xml::SchemaCache>& cache,
                      int64_t commands)
{
    struct Settled {
        ~Settled() { settleHeap(); }
    } settled;
    CXMLLoad loader;
    std::shared_ptr<CXML_FDT> root;
    if (!loader.Load(file.string(), root, cache)) {
        return loader.errorString();
    }
    if (root->CmdParameter()->Count() != commands * kParametersPerCommand) {
        return "parameters are missing";
    }
    benchmark::DoNotOptimize(root);
    return {};
}

void BareParseAndValidate(benchmark::State& state)
{
    const auto& file = definitionFile(state.range(0)).file();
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
BENCHMARK(BareParseAndValidate)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// A schema cache kept across loads, as a long-lived owner keeps it.
void ModelLoad(benchmark::State& state)
{
    const int64_t commands = state.range(0);
    const auto& file = definitionFile(commands).file();
    const Schema schema = loaderSchema();
    auto cache = std::make_shared<xml::SchemaCache>();
    if (file.empty() || !schema.get()) {
        state.SkipWithError("no file or no schema");
        return;
    }
    for (auto _ : state) {
        if (const std::string error = modelLoad(file, cache, commands); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
    state.counters["ratio_to_bare_libxml2"] =
        bench::ratioToBaseline([&] { modelLoad(file, cache, commands); }, [&] { bareLoad(file, schema.get()); }, 10, 0.5);
}
BENCHMARK(ModelLoad)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// Each load with a cache of its own: the schemas are registered and compiled every time.
void ModelLoadOwnCache(benchmark::State& state)
{
    const int64_t commands = state.range(0);
    const auto& file = definitionFile(commands).file();
    for (auto _ : state) {
        if (const std::string error = modelLoad(file, nullptr, commands); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(ModelLoadOwnCache)->Arg(1000)->Unit(benchmark::kMillisecond);

// The generated text of the tree; empty when generation fails.
std::string generated(const std::shared_ptr<CXML_FDT>& root)
{
    CXMLLoad writer;
    std::string text;
    if (!writer.GenerateXML(text, root)) {
        text.clear();
    }
    return text;
}

size_t libxml2Written(xmlDocPtr doc)
{
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &text, &size);
    xmlFree(text);
    return static_cast<size_t>(size);
}

void Generate(benchmark::State& state)
{
    const auto& file = definitionFile(state.range(0)).file();
    CXMLLoad loader;
    std::shared_ptr<CXML_FDT> root;
    if (file.empty() || !loader.Load(file.string(), root, std::make_shared<xml::SchemaCache>())) {
        state.SkipWithError("the file does not load");
        return;
    }
    const std::string text = generated(root);
    using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
    const Doc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET), &xmlFreeDoc);
    if (text.empty() || !doc) {
        state.SkipWithError("the generated text does not parse");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(generated(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["ratio_to_libxml2_writing"] =
        bench::ratioToBaseline([&] { benchmark::DoNotOptimize(generated(root)); },
                               [&] { benchmark::DoNotOptimize(libxml2Written(doc.get())); }, 10, 0.5);
}
BENCHMARK(Generate)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
