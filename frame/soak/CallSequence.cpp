#include "frame/soak/CallSequence.h"

#include <array>
#include <random>

namespace frame {

namespace {

constexpr std::array<const char*, CallSequence::kCalls> kCallNames = {
    "Open", "SetCommunication", "UploadRequest", "DownloadRequest", "ReadRequest", "InvokeFunctionRequest",
    "CancelAction", "GetParameters", "SetParameters", "PrepareToReleaseCommunication", "ReleaseCommunication (frame)",
    "Close (PrepareToRelease, release)", "Pump", "Device", "Compare (online)", "GetDeviceStatus",
    "PrepareToRelease (alone)", "Document", "DataAccess", "Compare (offline)", "Export/Import", "Page", "Channel"};

// How often each call comes, in the order of Call.
constexpr std::array<int, CallSequence::kCalls> kWeights = {8, 8, 10, 8, 6, 6, 6, 4, 5, 5, 5, 5, 15, 6,
                                                             3, 3, 2, 3, 6, 2, 2, 2, 5};

// Calls whose forms beyond the common ones came later: they draw them from a draw of their own,
// so that the sequences made before keep the forms of every other call.
bool formsCameLater(CallSequence::Call call) {
    return call == CallSequence::Call::Device || call == CallSequence::Call::Channel;
}

// The forms that came last, each from a draw of its own; -1 for a call that has none.
int newestFormOf(CallSequence::Call call) {
    switch (call) {
    case CallSequence::Call::Page: return CallSequence::kTypeMessage;
    case CallSequence::Call::SetParameters: return CallSequence::kCodeNoDeviceHolds;
    default: return -1;
    }
}

// Calls that only make sense at once.
bool alwaysAtOnce(CallSequence::Call call) {
    return call == CallSequence::Call::Pump || call == CallSequence::Call::Device || call == CallSequence::Call::Open ||
           call == CallSequence::Call::Channel;
}

constexpr std::array<const char*, CallSequence::kNotices> kNoticeNames = {
    "upload end", "download end", "data access read end", "data access write end", "end an abort told",
    "end or notice a release told", "end or notice a close told", "end or notice the DTM's own release told",
    "synchronous wait of the other DTM"};

// The forms that came after the newest, from a draw of their own again; -1 for a call that has none.
int latestFormOf(CallSequence::Call call) {
    return call == CallSequence::Call::DataAccess ? CallSequence::kWriteTextIntoNumber : -1;
}

} // namespace

const char* CallSequence::nameOf(Notice notice) { return kNoticeNames[static_cast<std::size_t>(notice)]; }

int CallSequence::formsOf(Call call) {
    if (const int latest = latestFormOf(call); latest >= 0)
        return latest + 1;
    if (const int newest = newestFormOf(call); newest >= 0)
        return newest + 1;
    return formsBefore(call);
}

int CallSequence::formsBefore(Call call) {
    switch (call) {
    case Call::Open: return kOpenOtherProtocol + 1;
    case Call::SetCommunication:
    case Call::Upload:
    case Call::SetParameters:
    case Call::DataAccess:
    case Call::Device:
    case Call::Channel: return kVariants + 1;
    default: return kVariants;
    }
}

bool CallSequence::isRequest(const Step& step) {
    switch (step.call) {
    case Call::Upload:
    case Call::Download:
    case Call::Read:
    case Call::Invoke: return true;
    case Call::DataAccess: return isDataAccessRequest(step.variant);
    default: return false;
    }
}

void CallSequence::resolveWaits() {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step& step = steps[i];
        if (!step.insideNotice || step.waitsForKind || step.waitsFor != kNearestRequest)
            continue;
        step.waitsFor = kPreparedNotice;
        for (std::size_t j = i; j-- > 0;)
            if (steps[j].slot == step.slot && isRequest(steps[j])) {
                step.waitsFor = steps[j].number;
                break;
            }
    }
}

std::string CallSequence::Step::text() const {
    std::string where;
    if (insideNotice && waitsForKind)
        where = std::string(" (inside the next ") + nameOf(*waitsForKind) + ")";
    else if (insideNotice && waitsFor == kPreparedNotice)
        where = " (inside the notice that the release is prepared)";
    else if (insideNotice && waitsFor == kNearestRequest)
        where = " (inside the end of the nearest request before it)";
    else if (insideNotice)
        where = " (inside the end of step " + std::to_string(waitsFor) + ")";
    return std::to_string(number) + ": " + (slot == 0 ? "A " : "B ") + kCallNames[static_cast<std::size_t>(call)] +
           " #" + std::to_string(variant) + where;
}

std::string CallSequence::text() const {
    std::string text = "seed " + std::to_string(seed) + ", AlwaysDisconnect " + (alwaysDisconnect ? "1" : "0") +
                       ", wire delay " + std::to_string(wireDelayMs) + " ms\n";
    for (const Step& step : steps)
        text += "  " + step.text() + "\n";
    return text;
}

CallSequence CallSequence::make(uint32_t seed, bool everyNotice) {
    std::mt19937 draw(seed);
    // The forms beyond the common ones come from a draw of their own, so that a seed keeps the
    // calls it made before they were added.
    std::mt19937 moreForms(seed ^ 0x5eed5eedu);
    std::mt19937 laterForms(seed ^ 0x1a7e5eedu);
    std::mt19937 newestForms(seed ^ 0x0dd5eed5u);
    std::mt19937 notices(seed ^ 0x0b5e55edu);
    std::mt19937 latestForms(seed ^ 0x1a7e57edu);
    std::mt19937 newestNotices(seed ^ 0x5ec0d5edu);
    const auto below = [&](int n) { return static_cast<int>(draw() % static_cast<uint32_t>(n)); };
    CallSequence sequence;
    sequence.seed = seed;
    sequence.alwaysDisconnect = below(2) == 1;
    sequence.wireDelayMs = below(2) == 1 ? 50 : 0;
    const bool twoDtms = below(3) == 0;
    std::discrete_distribution<int> pick(kWeights.begin(), kWeights.end());
    const int count = kFewestCalls + below(kMostCalls - kFewestCalls + 1);
    for (int i = 0; i < count; ++i) {
        Step step;
        step.number = i;
        // Most sequences open their DTM first and hand it a channel; the rest find out what a
        // DTM answers before.
        if (i < 2 && below(5) != 0)
            step.call = i == 0 ? Call::Open : Call::SetCommunication;
        else
            step.call = static_cast<Call>(pick(draw));
        step.slot = twoDtms && below(4) == 0 ? 1 : 0;
        step.variant = below(kVariants);
        std::mt19937& forms = formsCameLater(step.call) ? laterForms : moreForms;
        if (const int more = formsBefore(step.call) - kVariants; more > 0 && forms() % 4 == 0)
            step.variant = kVariants + static_cast<int>(forms() % static_cast<uint32_t>(more));
        if (const int newest = newestFormOf(step.call); newest >= 0 && newestForms() % kNewestFormEvery == 0)
            step.variant = newest;
        if (const int latest = latestFormOf(step.call); latest >= 0 && latestForms() % kNewestFormEvery == 0)
            step.variant = latest;
        step.insideNotice = !alwaysAtOnce(step.call) && below(5) == 0;
        // One in eight keeps to the end of the nearest request before it.
        if (everyNotice && step.insideNotice && notices() % 8 != 0)
            step.waitsForKind = static_cast<Notice>(notices() % static_cast<uint32_t>(kNoticesBefore));
        // One DTM alone has no other to wait.
        if (everyNotice && step.insideNotice && newestNotices() % kNewestNoticeEvery == 0)
            step.waitsForKind = newestNotices() % 2 == 0 || !twoDtms ? Notice::OwnRelease : Notice::OtherWait;
        sequence.steps.push_back(step);
    }
    sequence.resolveWaits();
    return sequence;
}

} // namespace frame
