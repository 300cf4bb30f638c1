#pragma once
// What a write command may move in the device besides what it writes, and which read brings each
// such value back. HART's 44 moves the range units, and on some devices the sensor limits' units,
// with the PV units; 35 sets the range, which the device may adjust and its answer carries. It is
// the one table of every road that writes: the lists put a mover before the writes it would undo
// and follow the writes with the reads that may be owed, and the write's account says which of
// them are owed once the device answered.
//
// Ownership: constant data only.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace PandevDtm {

class WriteMoves {
public:
    struct Moved {
        std::string_view name;
        // The read whose answer carries the value.
        int16_t readBy = 0;
        // The other write that writes the value; 0 when none does.
        int16_t writtenBy = 0;
    };

    // What the command may move; empty for a command that moves nothing besides what it writes.
    static std::span<const Moved> of(int16_t command);
    // Whether the command moves anything only when it writes another value than the device held:
    // 44 sent with the PV units the device has moves nothing.
    static bool movesOnlyWhenChanged(int16_t command);
    // Whether the mover must go before the write: it moves what the write writes, and sent after it
    // it would undo the write.
    static bool undoes(int16_t mover, int16_t write);
    // The reads that may bring back what the commands move, ascending, each once.
    static std::vector<int16_t> readsAfter(std::span<const int16_t> commands);
    // Whether the command is one of those reads.
    static bool isReadBack(int16_t command);
};

} // namespace PandevDtm
