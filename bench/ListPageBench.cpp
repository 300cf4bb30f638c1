// What the parameter list page (function 112) costs on a large data set: the page open on the
// DTM whose list holds N generated parameters (5,000 and 50,000), beside a baseline measured in
// the same run:
//   GridFromVector/N   the texts the page shows, written into a grid of the same rows and columns
//                      from a vector made beforehand
//   ListFill/N         the page's rebuild on RestoreData: the copy of the list, the fill of the
//                      grid with its boxes and value texts, the colours
//   ListLiveUpdate/N   one ParameterChanged that names every parameter, each found through the
//                      page's name index
// and, for the live update, what reading its text costs at the least, beside the same baseline:
//   XmlParse/N         libxml2 parsing the changed-variables text alone, with the loader's options
//   XmlParseValidate/N the same parse and the validation against the loader's schema
//   VariablesRead/N    the platform's validated read of the text into variable objects
// Counter ratio_to_baseline: CPU of the page's step over CPU of the baseline, taken in turns.
// Goals: at 50,000 parameters the fill and the live update at most 12 times their own time at
// 5,000, and the live update at most 1.5 times VariablesRead (the page must read that text; the
// grid baseline is a reference only).
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <array>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
#include "PandevControls/ListControl/ListControl.h"
#include "ProgramObject.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "frame/host/FdtFrame.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "ui/FlexGrid.h"
#include "xml/SchemaCache.h"
#include "ui/UserControl.h"

namespace {

constexpr const char* kTag = "BENCH-1";
constexpr int kColumns = PandevControls::ListControl::kColumnCount;

struct FramedList {
    explicit FramedList(int count) : parameters(count) {
        bench::manualLoop();
        bench::switchTraceOff(folder.path());
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        host = std::make_shared<frame::FdtFrame>(folder.path() / "project", frame::UserInformation{}, notices);
        const auto dtm = std::dynamic_pointer_cast<PandevDtm::Main>(host->OpenDtm(PandevDtm::Main::ProgId, kTag));
        if (!dtm)
            return;
        manager = std::dynamic_pointer_cast<PandevDtm::ParameterManager>(dtm->DtmKernel()->ParameterManager());
        // Every parameter is a response field of one command, so each is a row.
        const auto definitions = bench::definitions(parameters / 5, parameters);
        manager->ParameterListManager()->SetCommandParameter(definitions, definitions->CmdParameter());
        if (!page->Init("bench", "", dtm))
            return;
        auto& grid = *page->VariableTable;
        rows = grid.rows();
        texts.resize(static_cast<size_t>(rows));
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < kColumns; ++c)
                texts[static_cast<size_t>(r)][static_cast<size_t>(c)] = grid.textMatrix(r, c);
        baselineGrid = surface->add<ui::FlexGrid>("Grid");
        baselineGrid->setCols(kColumns);
        baselineGrid->setRows(rows);
        auto document = std::make_shared<fdt::VariablesDocument>();
        for (int p = 0; p < parameters; ++p)
            document->DtmVariables()->Add(
                p % 3 ? PandevDtm::CreateVariable(bench::numbered("P", p), fdt::fdt_float, com::Variant(p * 0.5))
                      : PandevDtm::CreateVariable(bench::numbered("P", p), fdt::fdt_enumerator, com::Variant(1)));
        fdt::VariablesConverter().Write(document, changed);
        cache->SetSchemaPath(host->GetXmlSchemaPath());
        opened = rows > parameters / 2;
    }
    ~FramedList() {
        if (schema)
            xmlSchemaFree(schema);
        page->PrepareToRelease();
        host->CloseDtm(kTag, false);
    }
    void baseline() {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < kColumns; ++c)
                baselineGrid->setTextMatrix(r, c, texts[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    }
    void fill() { manager->RestoreData.raise(); }
    void update() {
        std::string text = changed;
        manager->ParameterChanged.raise(text);
    }
    // The options the platform's loader parses a text held in memory with.
    static constexpr int kLoaderOptions =
        XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOWARNING | XML_PARSE_COMPACT | XML_PARSE_IGNORE_ENC;
    xmlDocPtr parsed() const {
        return xmlReadMemory(changed.data(), static_cast<int>(changed.size()), nullptr, nullptr, kLoaderOptions);
    }
    bool parse() const {
        xmlDocPtr doc = parsed();
        xmlFreeDoc(doc);
        return doc != nullptr;
    }
    bool parseAndValidate() {
        if (!schema) {
            const auto file = host->GetXmlSchemaPath() + "/" + fdt::VariablesConverter::kSchema;
            xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(file.c_str());
            schema = xmlSchemaParse(context);
            xmlSchemaFreeParserCtxt(context);
            if (!schema)
                return false;
        }
        xmlDocPtr doc = parsed();
        if (!doc)
            return false;
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidOptions(context, XML_SCHEMA_VAL_VC_I_CREATE);
        const bool valid = xmlSchemaValidateDoc(context, doc) == 0;
        xmlSchemaFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return valid;
    }
    bool read() {
        std::shared_ptr<fdt::VariablesDocument> document;
        return fdt::VariablesConverter().Read(changed, document, cache) &&
               document->DtmVariables()->Count() == parameters;
    }

    os::testing::TempFolder folder;
    std::ostringstream notices;
    std::shared_ptr<frame::FdtFrame> host;
    std::shared_ptr<PandevDtm::ParameterManager> manager;
    std::shared_ptr<PandevControls::ListControl> page = PandevControls::ListControl::create();
    std::shared_ptr<ui::UserControl> surface = std::make_shared<ui::UserControl>();
    std::shared_ptr<ui::FlexGrid> baselineGrid;
    std::vector<std::array<std::string, kColumns>> texts;
    std::string changed;
    xmlSchemaPtr schema = nullptr;
    std::shared_ptr<xml::SchemaCache> cache = std::make_shared<xml::SchemaCache>();
    int32_t rows = 0;
    int parameters = 0;
    bool opened = false;
};

// One framed page per size, made on first use.
struct Pages {
    std::map<int, std::unique_ptr<FramedList>> bySize;
    FramedList& of(int parameters) {
        auto& held = bySize[parameters];
        if (!held)
            held = std::make_unique<FramedList>(parameters);
        return *held;
    }
};

bench::ProgramObject<Pages> pages;

FramedList* framed(benchmark::State& state) {
    auto& list = pages.get().of(static_cast<int>(state.range(0)));
    if (!list.opened) {
        state.SkipWithError(("the page did not open: " + list.notices.str()).c_str());
        return nullptr;
    }
    return &list;
}

void GridFromVector(benchmark::State& state) {
    auto* list = framed(state);
    if (!list)
        return;
    for (auto _ : state)
        list->baseline();
}
BENCHMARK(GridFromVector)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void ListFill(benchmark::State& state) {
    auto* list = framed(state);
    if (!list)
        return;
    for (auto _ : state)
        list->fill();
    state.counters["ratio_to_baseline"] =
        bench::ratioToBaseline([list] { list->fill(); }, [list] { list->baseline(); }, 5);
}
BENCHMARK(ListFill)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void ListLiveUpdate(benchmark::State& state) {
    auto* list = framed(state);
    if (!list)
        return;
    for (auto _ : state)
        list->update();
    state.counters["ratio_to_baseline"] =
        bench::ratioToBaseline([list] { list->update(); }, [list] { list->baseline(); }, 5);
}
BENCHMARK(ListLiveUpdate)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A reference step: skipped with the reason when it fails, else timed beside the baseline.
template <class Step>
void reference(benchmark::State& state, Step step, const char* failure) {
    auto* list = framed(state);
    if (!list)
        return;
    if (!step(*list)) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(step(*list));
    state.counters["ratio_to_baseline"] =
        bench::ratioToBaseline([&] { step(*list); }, [list] { list->baseline(); }, 5);
    state.counters["text_bytes"] = static_cast<double>(list->changed.size());
}

void XmlParse(benchmark::State& state) {
    reference(state, [](FramedList& list) { return list.parse(); }, "the text did not parse");
}
BENCHMARK(XmlParse)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void XmlParseValidate(benchmark::State& state) {
    reference(state, [](FramedList& list) { return list.parseAndValidate(); }, "the text did not validate");
}
BENCHMARK(XmlParseValidate)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void VariablesRead(benchmark::State& state) {
    reference(state, [](FramedList& list) { return list.read(); }, "the platform did not read the text");
}
BENCHMARK(VariablesRead)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { pages.end(); });
}
