// The cost of evaluating one answer: EvaluateResponse of a command 3 answer (loop current and
// four dynamic variables with their units, 24 data bytes) into the offline list of a DTM on the
// shipped definitions, beside a baseline measured in the same run:
//   Libxml2Baseline     a bare libxml2 parse of the same text and its validation against the
//                       compiled HART communication schema
//   EvaluateResponse    the evaluator: the document read with validation, status bytes, the
//                       status evaluator's verdict, response codes, decoding, the values
//                       written (and reported to the list's clients) and their trace
// Two cases: the same answer again (a cyclic read of a steady process: nothing changes, nothing is
// reported) and two answers taking turns, the PV differing (every evaluation changes a value and
// the list reports it to its clients as a document). The ratio to the libxml2 baseline of the
// same texts is reported as a counter. Goal: within 4 times the baseline and under 100 µs.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <array>
#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "HostedDtm.h"
#include "core/device/ParameterListManager.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/OnlineRequestEntry.h"
#include "os/Paths.h"

namespace {

using namespace PandevDtm;

constexpr int kBatch = 100;

// A command 3 answer with the PV given as 8 hex digits, loop current 12 mA and device status
// "configuration changed", written as the communication object hands it on.
std::string answerText(const char* pvHex) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\">"
                       "<TransactionResponse communicationReference=\"{2F1C8A55-0D3B-4E7A-9C61-5B0E2D4A7F10}\" "
                       "commandNumber=\"3\"><Data byteArray=\"4140000039") +
           pvHex +
           "2041AC0000073F8000002941480000\"/><Status fieldDeviceStatus=\"64\"><ResponseCode value=\"0\"/>"
           "</Status></TransactionResponse></FDT>\n";
}

// The hosted DTM, with an evaluator aimed at its offline list.
struct Dtm {
    Dtm() {
        auto manager = host.parameters();
        const auto list = manager->ParameterListManager();
        evaluator = std::make_shared<CommandEvaluator>();
        evaluator->Initialize("TAG", host.main->DtmKernel()->SchemaCache(), nullptr, host.main);
        evaluator->TargetParameterList(list);
        request = std::make_shared<OnlineRequestEntry>();
        request->commandNumber(3);
        request->commandExtension("0");
        request->entryPoint(4);
        request->confirmationId(1909);
        request->response(manager->GenericCommandManager()->GetCommand(3, "0")->Response());
        request->parameterList(list);
    }

    bench::HostedDtm host;
    std::shared_ptr<CommandEvaluator> evaluator;
    std::shared_ptr<OnlineRequestEntry> request;
    int turn = 0;
};

bench::ProgramObject<Dtm> g_dtm;

const std::array<std::string, 2>& answers() {
    // 50.0 is 0x42480000, 50.5 is 0x424A0000.
    static const std::array<std::string, 2> texts = {answerText("42480000"), answerText("424A0000")};
    return texts;
}

// Whether the answers take turns; the same answer each time otherwise.
bool g_changing = false;

const std::string& nextAnswer(int& turn) {
    return answers()[g_changing ? static_cast<std::size_t>(turn++ & 1) : 0];
}

bool evaluate() {
    auto& dtm = g_dtm.get();
    return dtm.evaluator->EvaluateResponse(*dtm.request, nextAnswer(dtm.turn));
}

// The HART communication schema compiled once, as the schema cache keeps it.
struct Schema {
    Schema() {
        const auto file = os::nativePath(os::programFolder() + "\\..\\XML\\FDTHARTCommunicationSchema.xml");
        xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(file.c_str());
        schema = xmlSchemaParse(context);
        xmlSchemaFreeParserCtxt(context);
    }
    ~Schema() { xmlSchemaFree(schema); }
    xmlSchemaPtr schema = nullptr;
};

const Schema& schema() {
    static const Schema compiled;
    return compiled;
}

int turn = 0;

bool parseAndValidate() {
    const std::string& text = nextAnswer(turn);
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema().schema);
    const bool valid = document && xmlSchemaValidateDoc(context, document) == 0;
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(document);
    return valid;
}

void Libxml2Baseline(benchmark::State& state) {
    if (!schema().schema || !parseAndValidate()) {
        state.SkipWithError("the answer does not parse or validate with libxml2 alone");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAndValidate());
}
BENCHMARK(Libxml2Baseline)->Unit(benchmark::kMicrosecond);

void EvaluateResponse(benchmark::State& state) {
    g_changing = state.range(0) != 0;
    state.SetLabel(g_changing ? "values changing" : "values steady");
    if (!evaluate() || !evaluate()) {
        state.SkipWithError("command 3's answer is not evaluated as valid");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluate());
    state.counters["ratio_to_libxml2"] = bench::ratioOfBatches(evaluate, parseAndValidate, kBatch);
}
BENCHMARK(EvaluateResponse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { g_dtm.end(); });
}
