/*
 * Holds one fault slot for each step and an optional size limit in a single process-wide state,
 * which the setters fill and the write road asks. Asking moves an armed countdown, and allowed
 * asks for the Write step itself.
 */
#include "os/WriteFaults.h"

#include <array>
#include <cerrno>

namespace os {

namespace {

struct Fault {
    int remaining = 0; // calls until the failing one; 0 for none
    int error = 0;
    bool every = false; // every call fails
};

struct Faults {
    // Indexed by the Step value, so a fifth step needs a larger array.
    std::array<Fault, 4> steps{};
    std::optional<uintmax_t> sizeLimit;
};

Faults& faults() {
    static Faults state;
    return state;
}

} // namespace

void WriteFaults::failAt(Step step, int nth, int error) {
    faults().steps[static_cast<std::size_t>(step)] = Fault{nth, error};
}

void WriteFaults::failEvery(Step step, int error) {
    faults().steps[static_cast<std::size_t>(step)] = Fault{0, error, true};
}

void WriteFaults::limitFileSize(uintmax_t bytes) { faults().sizeLimit = bytes; }

void WriteFaults::clear() { faults() = Faults{}; }

int WriteFaults::next(Step step) {
    Fault& fault = faults().steps[static_cast<std::size_t>(step)];
    if (fault.every)
        return fault.error;
    // With 3 set, two calls pass and the third fails; the count then rests at 0, so later calls
    // pass.
    if (fault.remaining == 0 || --fault.remaining > 0)
        return 0;
    return fault.error;
}

std::size_t WriteFaults::allowed(uintmax_t offset, std::size_t wanted, int& error) {
    error = next(Step::Write);
    if (error != 0)
        return 0;
    const auto& limit = faults().sizeLimit;
    if (!limit || offset + wanted <= *limit)
        return wanted;
    if (offset >= *limit) {
        error = EFBIG;
        return 0;
    }
    // With a limit of 100, 20 bytes wanted at offset 90 become 10 without an error; the next
    // write, at 100, gets EFBIG.
    return static_cast<std::size_t>(*limit - offset);
}

} // namespace os
