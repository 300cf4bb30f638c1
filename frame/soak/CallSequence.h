#pragma once

#include <cstdint>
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
    };
    static constexpr int kCalls = 14;
    static constexpr int kVariants = 8;

    struct Step {
        Call call = Call::Pump;
        // Which DTM: 0 or 1.
        int slot = 0;
        // Which form of the call, 0 to kVariants - 1; each call reads it its own way.
        int variant = 0;
        // The step's place in the sequence as made; names its invoke ids, so that a shortened
        // sequence keeps them.
        int number = 0;
        bool insideNotice = false;

        std::string text() const;
    };

    uint32_t seed = 0;
    // The service entry that makes the DTM disconnect after every action.
    bool alwaysDisconnect = false;
    int64_t wireDelayMs = 0;
    std::vector<Step> steps;

    static constexpr int kFewestCalls = 5;
    static constexpr int kMostCalls = 60;
    static CallSequence make(uint32_t seed);

    // One line a step, after a line with the seed and the settings.
    std::string text() const;
};

} // namespace frame
