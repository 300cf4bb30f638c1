// The cost of packing one request: Generic_Request of command 18 (tag, descriptor and date, 21
// data bytes) from the shipped definitions of a whole DTM, each beside a baseline measured in
// the same run:
//   CopyBaseline       a memcpy of the 21 data bytes
//   Libxml2Baseline    a bare libxml2 build of the same document (hex digits, tree, text)
//   GenericRequest     the packer: request fields, packing, document, text and its trace
// The ratio to the libxml2 build is reported as a counter (a memcpy is too short to time beside
// one request; compare the table's times). Goal: within 4 times the libxml2 build.
#include <benchmark/benchmark.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "HostedDtm.h"
#include "com/Date.h"
#include "core/device/ParameterListManager.h"
#include "core/hart/CommandGenerator.h"
#include "fdt/Fdt_dataType.h"

namespace {

using namespace PandevDtm;

constexpr int16_t kCommand = 18;
constexpr std::size_t kDataBytes = 21;
constexpr int kBatch = 100;
constexpr const char* kReference = "{2F1C8A55-0D3B-4E7A-9C61-5B0E2D4A7F10}";

// The hosted DTM with the values command 18 writes.
struct Dtm {
    Dtm() {
        auto manager = host.parameters();
        generator = manager->CommandGenerator();
        definition = manager->GenericCommandManager()->GetCommand(kCommand, "0");
        const auto list = manager->ParameterListManager();
        list->SetValueByName("TAG", "TT-301", fdt::fdt_packedAscii);
        list->SetValueByName("DESCRIPTOR", "FLOW LINE 4", fdt::fdt_packedAscii);
        list->SetValueByName("DATE", com::Date::fromParts(2024, 3, 5), fdt::fdt_date);
        for (const char* name : {"TAG", "DESCRIPTOR", "DATE"})
            values.Add(list->GetVariableByName(name), name);
    }

    bench::HostedDtm host;
    std::shared_ptr<CommandGenerator> generator;
    GenericCommandManager::Command definition;
    fdt::DtmVariableList values;
};

bench::ProgramObject<Dtm> g_dtm;

Dtm& dtm() { return g_dtm.get(); }

std::string genericRequest() { return dtm().generator->Generic_Request(kReference, dtm().definition, dtm().values); }

// The data bytes of command 18 as the packer writes them.
const unsigned char kData[kDataBytes] = {0x51, 0x4B, 0x73, 0xC3, 0x18, 0x20, 0x18, 0xC3, 0xD7, 0x80, 0xC2,
                                         0x4E, 0x16, 0x0D, 0x20, 0x82, 0x08, 0x20, 0x05, 0x03, 0x7C};

void copyBytes() {
    unsigned char copy[kDataBytes];
    std::memcpy(copy, kData, kDataBytes);
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
}

// The data as the document carries them: two upper-case digits per byte.
void hexDigits(char (&hex)[2 * kDataBytes + 1]) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < kDataBytes; ++i) {
        hex[2 * i] = kDigits[kData[i] >> 4];
        hex[2 * i + 1] = kDigits[kData[i] & 0x0F];
    }
    hex[2 * kDataBytes] = '\0';
}

std::string libxml2Document() {
    char hex[2 * kDataBytes + 1];
    hexDigits(hex);
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewDocNode(document, nullptr, BAD_CAST "FDT", nullptr);
    xmlDocSetRootElement(document, root);
    xmlSetNs(root, xmlNewNs(root, BAD_CAST "x-schema:FDTHARTCommunicationSchema.xml", nullptr));
    xmlNodePtr request = xmlNewChild(root, nullptr, BAD_CAST "TransactionRequest", nullptr);
    xmlNewProp(request, BAD_CAST "communicationReference", BAD_CAST kReference);
    xmlNewProp(request, BAD_CAST "commandNumber", BAD_CAST "18");
    xmlNodePtr data = xmlNewChild(request, nullptr, BAD_CAST "Data", nullptr);
    xmlNewProp(data, BAD_CAST "byteArray", BAD_CAST hex);
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &text, &size);
    std::string result(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    xmlFreeDoc(document);
    return result;
}

void CopyBaseline(benchmark::State& state) {
    for (auto _ : state)
        copyBytes();
}
BENCHMARK(CopyBaseline);

void Libxml2Baseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(libxml2Document());
}
BENCHMARK(Libxml2Baseline)->Unit(benchmark::kMicrosecond);

void GenericRequest(benchmark::State& state) {
    const std::string document = genericRequest();
    char hex[2 * kDataBytes + 1];
    hexDigits(hex);
    if (document.find("commandNumber=\"18\"><Data byteArray=\"" + std::string(hex) + "\"/>") == std::string::npos) {
        state.SkipWithError(("command 18 does not pack as expected: " + document).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(genericRequest());
    state.counters["ratio_to_libxml2"] = bench::ratioOfBatches(genericRequest, libxml2Document, kBatch);
}
BENCHMARK(GenericRequest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { g_dtm.end(); });
}
