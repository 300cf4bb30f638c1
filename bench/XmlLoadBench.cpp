// Loading and regenerating a 5 MB service-entries document through the model pattern, beside a
// bare libxml2 parse of the same text (the baseline) and the xml layer's parse alone.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <memory>
#include <string>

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
    for (auto _ : state) {
        std::string out;
        if (!loader.GenerateXML(out, root)) {
            state.SkipWithError(loader.errorString().c_str());
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PatternGenerateXMLOnHeldDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
