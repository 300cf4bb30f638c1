#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frame {

// A random sequence of FDT calls on one or two DTMs hosted by the stand-in frame, made from a
// seed: the same seed makes the same sequence. Some calls are made from inside the next notice
// of their DTM instead of at once, as a frame's handlers make them.
struct CallSequence {
    enum class Call {
        Open,                          // OpenDtm: a new data set, or the saved one after a close that saved
        SetCommunication,              // a new parent channel in front of the slot's device
        Upload,                        // UploadRequest
        Download,                      // DownloadRequest
        Read,                          // a single-data-access ReadRequest
        Invoke,                        // InvokeFunctionRequest
        Cancel,                        // CancelAction
        GetParameters,
        SetParameters,                 // a good document, or a broken one
        PrepareToReleaseCommunication, // the DTM's call alone, without the frame's release after it
        ReleaseCommunication,          // the frame's release of the communication
        Close,                         // the frame's close: PrepareToRelease and the release
        Pump,                          // time passes
        Device,                        // the device answers, refuses, is busy, falls silent or vanishes
        Compare,                       // the online compare (IDtmOnlineDiagnosis::Compare)
        DeviceStatus,                  // GetDeviceStatus
        PrepareToRelease,              // the DTM's PrepareToRelease alone, refused or not; the sequence goes on
        Document,                      // InitNew, Load or Config with a good or a broken document
        DataAccess,                    // the data access: Connect, ReadParameter, WriteParameter, Abort, Disconnect
        OfflineCompare,                // InitCompare, Compare, ReleaseCompare
        ExportImport,                  // Export, then Import of what was exported or of a broken stream
        Page,                          // OpenPage of an online or offline page, or ClosePage of the last
        Channel,                       // the channel refuses connects or transactions, answers no document,
                                       // aborts, never answers or vanishes
    };
    static constexpr int kCalls = 23;
    // The forms every call has, 0 to kVariants - 1.
    static constexpr int kVariants = 8;
    // Forms some calls have beyond those, from kVariants on:
    // - Open: a stored instance holding the data set of another device (a wireless one), or a
    //   device type of another protocol;
    // - SetCommunication: a channel whose connect answers lack the long address;
    // - UploadRequest: a parameter path that does not exist;
    // - SetParameters: the data set of another device;
    // - DataAccess: a write of the device's message;
    // - Device: the device answers every command but the identity "not implemented" (response
    //   code 64), whatever the seed;
    // - Channel: the channel takes transactions and never answers them (connects are answered);
    // - Page: the user types a message into the configuration form of the last page opened, so
    //   that its close asks to apply it;
    // - SetParameters: the DTM's own data set with a range unit code no device holds;
    // - DataAccess: a write of a text into the primary variable's unit code, a number, which no
    //   request can carry.
    static constexpr int kOpenStoredOtherDevice = kVariants;
    static constexpr int kOpenOtherProtocol = kVariants + 1;
    static constexpr int kNoLongAddress = kVariants;
    static constexpr int kNoSuchPath = kVariants;
    static constexpr int kOtherDataSet = kVariants;
    static constexpr int kWriteMessage = kVariants;
    static constexpr int kRefusesEveryCommand = kVariants;
    static constexpr int kNeverAnswersTransactions = kVariants;
    static constexpr int kTypeMessage = kVariants;
    static constexpr int kCodeNoDeviceHolds = kVariants + 1;
    static constexpr int kWriteTextIntoNumber = kVariants + 1;
    // How many forms the call has: kVariants, or more.
    static int formsOf(Call call);
    // How many it had before the newest forms came: those draw apart, so that a seed keeps the
    // other forms it made.
    static int formsBefore(Call call);
    // One step in this many of a call with a newest form takes it.
    static constexpr uint32_t kNewestFormEvery = 6;

    // The kinds of notice a step made inside a notice may wait for instead of the end of a given
    // request: the next notice of its DTM of the kind. An end told while an abort (a data access
    // client's), a release of the communication (the frame's, or the DTM's call alone) or a close
    // runs is of that kind too; so is the notice that the release is prepared, of the release's.
    // The DTM's own release is the frame's PrepareToRelease, in a close or alone: what it tells
    // before it lets go. A step made inside the other DTM's synchronous wait is made where it
    // stands in the sequence, from inside the other DTM's device status read that the frame asks
    // for then, as a frame's handlers run while one DTM pumps the loop, once the data access calls
    // its own DTM posted just before have started.
    enum class Notice { Upload, Download, AccessRead, AccessWrite, Abort, Release, Close, OwnRelease, OtherWait };
    static constexpr int kNotices = 9;
    // The kinds there were before the last two came: those draw as they did, so that a seed keeps
    // the kinds it drew.
    static constexpr int kNoticesBefore = 7;
    // One step in this many made inside a notice waits for one of the last two kinds.
    static constexpr uint32_t kNewestNoticeEvery = 4;
    static const char* nameOf(Notice notice);

    struct Step {
        Call call = Call::Pump;
        // Which DTM: 0 or 1.
        int slot = 0;
        // Which form of the call, 0 to formsOf(call) - 1; each call reads it its own way.
        int variant = 0;
        // The step's place in the sequence as made; names its invoke ids, so that a shortened
        // sequence keeps them.
        int number = 0;
        bool insideNotice = false;
        // For a step made inside a notice: the number of the request step whose end it runs in,
        // kPreparedNotice for the notice that the release of the communication is prepared, or
        // kNearestRequest for the end of the nearest request step of its DTM before it (the
        // prepared notice when there is none).
        int waitsFor = kNearestRequest;
        // For a step made inside a notice: the kind of notice it waits for, in place of waitsFor.
        std::optional<Notice> waitsForKind = std::nullopt;

        std::string text() const;
    };

    uint32_t seed = 0;
    // The service entry that makes the DTM disconnect after every action.
    bool alwaysDisconnect = false;
    int64_t wireDelayMs = 0;
    std::vector<Step> steps;

    static constexpr int kPreparedNotice = -1;
    static constexpr int kNearestRequest = -2;
    // Whether the step asks for a request that ends with a notice of its own.
    static bool isRequest(const Step& step);
    // DataAccess variants that make a request.
    static bool isDataAccessRequest(int variant) {
        return (variant >= 1 && variant <= 3) || variant == kWriteMessage || variant == kWriteTextIntoNumber;
    }
    // Each step inside a notice with kNearestRequest given the step it waits for.
    void resolveWaits();

    static constexpr int kFewestCalls = 5;
    static constexpr int kMostCalls = 60;
    // With everyNotice, the steps made inside a notice wait for a notice of each kind, drawn on
    // their own so that the rest of the sequence is the seed's as ever.
    static CallSequence make(uint32_t seed, bool everyNotice = false);

    // One line a step, after a line with the seed and the settings.
    std::string text() const;
};

} // namespace frame
