// Loading and regenerating a 5 MB service-entries document through the model pattern, beside a
// bare libxml2 parse of the same text and the xml layer's parse alone; a generation beside
// libxml2 serialising the same tree (its baseline, with the ratio reported); and the refusal
// of a 40 KB entity blow-up beside the parse of a plain document of that size.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "PDServEntries/CXMLLoad.h"
#include "xml/SchemaCache.h"

namespace {

const std::string& serviceEntriesText()
{
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ServiceEntriesList>\n";
        t.reserve(5'300'000);
        int n = 0;
        while (t.size() < 5'000'000) {
            const std::string id = std::to_string(n++);
            if (n % 50 == 0) {
                t += "  <ProductEntries Key=\"Product" + id + "\">\n";
                for (int i = 0; i < 5; ++i) {
                    t += "    <CommonEntries Key=\"Inner" + std::to_string(i) + "\" Value=\"value " + id + "\"/>\n";
                }
                t += "  </ProductEntries>\n";
            } else {
                t += "  <CommonEntries Key=\"Entry" + id + "\" Value=\"C:\\Program Files\\Kestrin\\trace" + id + ".txt\"/>\n";
            }
        }
        t += "</ServiceEntriesList>\n";
        return t;
    }();
    return text;
}

void BareLibxml2Parse(benchmark::State& state)
{
    const std::string& text = serviceEntriesText();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BareLibxml2Parse)->Unit(benchmark::kMillisecond);

// The xml layer's own parse of the same text: white space dropped, attributes tagged, the
// document handed out and freed again.
void SchemaCacheParseText(benchmark::State& state)
{
    const std::string& text = serviceEntriesText();
    xml::SchemaCache cache;
    for (auto _ : state) {
        xml::Document document;
        if (!cache.ParseText(text, document)) {
            state.SkipWithError(cache.ParseErrorText(document).c_str());
            break;
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(SchemaCacheParseText)->Unit(benchmark::kMillisecond);

void PatternLoadXML(benchmark::State& state)
{
    const std::string& text = serviceEntriesText();
    auto cache = std::make_shared<xml::SchemaCache>();
    for (auto _ : state) {
        PDServEntries::CXMLLoad loader;
        std::shared_ptr<PDServEntries::CXML_ServiceEntriesList> root;
        if (!loader.LoadXML(text, root, cache)) {
            state.SkipWithError(loader.errorString().c_str());
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PatternLoadXML)->Unit(benchmark::kMillisecond);

void PatternLoadXMLThenGenerateXML(benchmark::State& state)
{
    const std::string& text = serviceEntriesText();
    auto cache = std::make_shared<xml::SchemaCache>();
    for (auto _ : state) {
        PDServEntries::CXMLLoad loader;
        std::shared_ptr<PDServEntries::CXML_ServiceEntriesList> root;
        std::string out;
        if (!loader.LoadXML(text, root, cache) || !loader.GenerateXML(out, root)) {
            state.SkipWithError(loader.errorString().c_str());
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PatternLoadXMLThenGenerateXML)->Unit(benchmark::kMillisecond);

// libxml2 writing a tree as text: the baseline of a generation.
void serialise(xmlDocPtr tree)
{
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(tree, &text, &size, "UTF-8");
    benchmark::DoNotOptimize(text);
    xmlFree(text);
}

using Tree = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The tree a generation writes: its own text read back with every line break kept.
Tree generatedTree(const std::string& generated)
{
    return Tree(xmlReadMemory(generated.data(), static_cast<int>(generated.size()), nullptr, nullptr, XML_PARSE_NONET),
                &xmlFreeDoc);
}

std::string generatedText()
{
    PDServEntries::CXMLLoad loader;
    std::shared_ptr<PDServEntries::CXML_ServiceEntriesList> root;
    std::string out;
    if (!loader.LoadXML(serviceEntriesText(), root, std::make_shared<xml::SchemaCache>()) || !loader.GenerateXML(out, root)) {
        return {};
    }
    return out;
}

void BareLibxml2Serialise(benchmark::State& state)
{
    const Tree tree = generatedTree(generatedText());
    if (!tree.get()) {
        state.SkipWithError("no tree");
        return;
    }
    for (auto _ : state) {
        serialise(tree.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * serviceEntriesText().size()));
}
BENCHMARK(BareLibxml2Serialise)->Unit(benchmark::kMillisecond);

// A generation on a loaded loader rewrites the held document; repeating it writes the same text.
void PatternGenerateXMLOnHeldDocument(benchmark::State& state)
{
    const std::string& text = serviceEntriesText();
    PDServEntries::CXMLLoad loader;
    std::shared_ptr<PDServEntries::CXML_ServiceEntriesList> root;
    if (!loader.LoadXML(text, root, std::make_shared<xml::SchemaCache>())) {
        state.SkipWithError(loader.errorString().c_str());
        return;
    }
    std::string out;
    auto generate = [&] { return loader.GenerateXML(out, root); };
    for (auto _ : state) {
        if (!generate()) {
            state.SkipWithError(loader.errorString().c_str());
            return;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    const Tree tree = generatedTree(out);
    state.counters["ratio_to_libxml2_serialise"] =
        bench::ratioToBaseline(generate, [&] { serialise(tree.get()); }, 10);
}
BENCHMARK(PatternGenerateXMLOnHeldDocument)->Unit(benchmark::kMillisecond);

// One internal entity referenced 10,000 times in an attribute value: 40 KB of text that would
// expand to 100 MB. The parse stops at the document type declaration.
std::string entityBlowUp()
{
    std::string text = "<!DOCTYPE ServiceEntriesList [<!ENTITY e \"" + std::string(10000, 'x') + "\">]>\n";
    text += "<ServiceEntriesList a=\"";
    for (int i = 0; i < 10000; ++i) {
        text += "&e;";
    }
    return text + "\"/>\n";
}

// A document of the same size without a declaration, which is parsed whole.
std::string plainOfTheSameSize(std::size_t size)
{
    const std::string open = "<ServiceEntriesList a=\"";
    const std::string close = "\"/>\n";
    return open + std::string(size - open.size() - close.size(), 'x') + close;
}

void SchemaCacheRefusesEntityBlowUp(benchmark::State& state)
{
    const std::string blowUp = entityBlowUp();
    const std::string plain = plainOfTheSameSize(blowUp.size());
    xml::SchemaCache cache;
    auto parse = [&](const std::string& text) {
        xml::Document document;
        const bool parsed = cache.ParseText(text, document);
        benchmark::DoNotOptimize(document);
        return parsed;
    };
    for (auto _ : state) {
        if (parse(blowUp)) {
            state.SkipWithError("the blow-up was parsed");
            return;
        }
    }
    state.counters["ratio_to_plain_parse"] = bench::ratioToBaseline([&] { parse(blowUp); }, [&] { parse(plain); }, 1000);
}
BENCHMARK(SchemaCacheRefusesEntityBlowUp)->Unit(benchmark::kMicrosecond);

// One element with 60,000 attributes (650 KB), whose duplicate check would cost libxml2 the
// square of their number: refused in one pass over the bytes, against a parse of a document of
// the same size with 60 attributes to each of 1,000 elements.
std::string manyAttributes(std::size_t elements, std::size_t attributesEach)
{
    std::string text = "<?xml version=\"1.0\"?>\n<ServiceEntriesList>";
    for (std::size_t e = 0; e < elements; ++e) {
        text += "<e";
        for (std::size_t a = 0; a < attributesEach; ++a) {
            text += " a" + std::to_string(a) + "=\"1\"";
        }
        text += "/>";
    }
    return text + "</ServiceEntriesList>\n";
}

void SchemaCacheRefusesManyAttributes(benchmark::State& state)
{
    const std::string many = manyAttributes(1, 60000);
    const std::string spread = manyAttributes(1000, 60);
    xml::SchemaCache cache;
    auto parse = [&](const std::string& text) {
        xml::Document document;
        const bool parsed = cache.ParseText(text, document);
        benchmark::DoNotOptimize(document);
        return parsed;
    };
    for (auto _ : state) {
        if (parse(many)) {
            state.SkipWithError("60,000 attributes of one element were parsed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * many.size()));
    state.counters["ratio_to_spread_parse"] = bench::ratioToBaseline([&] { parse(many); }, [&] { parse(spread); }, 10);
}
BENCHMARK(SchemaCacheRefusesManyAttributes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
