#pragma once
// Faults the file write road (os/FileReplacement.h) meets on purpose, so that tests reach its
// failure handling without filling a disk: the nth creation of a temporary, write, flush or
// rename from now fails with an errno, or a size limit cuts a file short as a process file-size
// limit does. The appending road (os/FileAppending.h) meets the write faults too. Programs never
// set one; the test environment clears them after every test.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace os {

class WriteFaults {
public:
    enum class Step { Create, Write, Flush, Rename };

    // The nth call of the step from now (1 for the next) fails with the errno; one fault a step.
    static void failAt(Step step, int nth, int error);
    // Every call of the step from now fails with the errno, as on a full disk, until cleared.
    static void failEvery(Step step, int error);
    // A file written beyond this many bytes fails with EFBIG; the write that crosses it is cut short.
    static void limitFileSize(uintmax_t bytes);
    static void clear();

    // For the write road: the errno the next call of the step fails with, 0 for none.
    static int next(Step step);
    // For the write road: how much of a write of wanted bytes at offset may go through; 0 with
    // error set when none may.
    static std::size_t allowed(uintmax_t offset, std::size_t wanted, int& error);
};

} // namespace os
