#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace frame {

// How long the stand-in channel's wire takes: a fixed number of milliseconds for every answer,
// HART timing, where every byte on the wire (preambles included, the request's and the
// answer's) takes 11 bits at 1200 bit/s, or a number of milliseconds drawn afresh for every
// answer (a timing stress: the same seed draws the same delays). Copies of a drawn delay draw
// from one sequence.
class WireDelay {
public:
    static constexpr int kBitsPerByte = 11;
    static constexpr int kBitsPerSecond = 1200;
    // The command-line word for HART timing.
    static constexpr std::string_view kHartWord = "hart";
    // The longest fixed delay the command line takes: beyond it a run would seem to hang.
    static constexpr int64_t kMostMs = 10000;

    // No delay.
    WireDelay() = default;
    static WireDelay fixed(int64_t ms);
    static WireDelay hart();
    // Each answer from 0 to mostMs, evenly.
    static WireDelay drawn(int64_t mostMs, uint32_t seed);
    // "hart", or a whole number of milliseconds from 0 to kMostMs; nothing for any other text.
    static std::optional<WireDelay> parse(std::string_view text);

    bool isHart() const { return m_hart; }
    // The time the given number of bytes takes on the wire, in whole milliseconds (rounded);
    // with a fixed delay, the delay whatever the bytes; a drawn one, the next draw.
    int64_t of(std::size_t bytes) const;
    // "hart", "<n> ms" or "0-<n> ms".
    std::string text() const;

private:
    WireDelay(bool hart, int64_t ms) : m_hart(hart), m_ms(ms) {}

    bool m_hart = false;
    int64_t m_ms = 0;
    // Set for a drawn delay; m_ms is then the most.
    std::shared_ptr<std::minstd_rand> m_draw;
};

} // namespace frame
