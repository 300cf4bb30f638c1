#pragma once
// The request queue as the tests of the command sequencer read it: each queued request as its
// command, entry point, progress and confirmation id, and the sequencer of an installed DTM.

#include "core/hart/CommandSequencer.h"
#include "core/hart/tests/InstalledDtm.h"

#include <ostream>
#include <vector>

namespace PandevDtm::test {

struct Queued {
    int command = 0;
    int entryPoint = 0;
    int progress = 0;
    int confirmationId = 0;
    friend bool operator==(const Queued&, const Queued&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Queued& queued) {
    return out << "{" << queued.command << ", " << queued.entryPoint << ", " << queued.progress << ", "
               << queued.confirmationId << "}";
}

inline std::vector<Queued> queued(const CommandSequencer::RequestCollection& requests) {
    std::vector<Queued> all;
    for (const auto& request : requests)
        all.push_back(
            {request->commandNumber(), request->entryPoint(), request->progress(), request->confirmationId()});
    return all;
}

// A request made by hand, as the online engine puts one back.
inline std::shared_ptr<OnlineRequestEntry> request(int16_t command, int32_t confirmationId, int32_t entryPoint = 0) {
    auto entry = std::make_shared<OnlineRequestEntry>();
    entry->commandNumber(command);
    entry->commandExtension("0");
    entry->confirmationId(confirmationId);
    entry->entryPoint(entryPoint);
    return entry;
}

// The shipped schema of variables documents, read before the installed DTM takes over the
// program folder.
struct ShippedVariablesSchema {
    std::string text = TempFolder::read(os::nativePath(os::programFolder() + "\\..\\XML\\ParameterListSchema.xml"));
};

class SequencerDtm : private ShippedVariablesSchema, public InstalledDtm {
protected:
    // Variables documents are read against their schema.
    SequencerDtm() { root().write(std::filesystem::path("XML") / "ParameterListSchema.xml", text); }

    static constexpr const char* kConnection = "{connection}";

    static std::shared_ptr<CommandSequencer> sequencer(const std::shared_ptr<Main>& main) {
        return parameters(main)->CommandSequencer();
    }
    static std::vector<Queued> queued(const std::shared_ptr<Main>& main) {
        return test::queued(*sequencer(main)->Requests());
    }
};

} // namespace PandevDtm::test
