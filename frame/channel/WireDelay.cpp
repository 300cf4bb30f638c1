/*
 * Turns a choice of timing, made in code or read from a word, into the milliseconds a number of
 * bytes takes. One class covers three modes: a generator set by drawn() wins, then the HART flag,
 * then the fixed number. Copies share the generator, so of() moves it on although it is const.
 */
#include "frame/channel/WireDelay.h"

#include <charconv>

namespace frame {

WireDelay WireDelay::fixed(int64_t ms) {
    return {false, ms < 0 ? 0 : ms};
}

WireDelay WireDelay::hart() {
    return {true, 0};
}

WireDelay WireDelay::drawn(int64_t mostMs, uint32_t seed) {
    WireDelay delay(false, mostMs < 0 ? 0 : mostMs);
    delay.m_draw = std::make_shared<std::minstd_rand>(seed);
    return delay;
}

std::optional<WireDelay> WireDelay::parse(std::string_view text) {
    if (text == kHartWord)
        return hart();
    int64_t ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || ms < 0 || ms > kMostMs)
        return std::nullopt;
    return fixed(ms);
}

int64_t WireDelay::of(std::size_t bytes) const {
    if (m_draw)
        return std::uniform_int_distribution<int64_t>(0, m_ms)(*m_draw);
    if (!m_hart)
        return m_ms;
    // For 44 bytes, 484000 / 1200 is 403.33, given as 403.
    const auto bits = static_cast<int64_t>(bytes) * kBitsPerByte * 1000;
    return (bits + kBitsPerSecond / 2) / kBitsPerSecond;
}

std::string WireDelay::text() const {
    if (m_draw)
        return "0-" + std::to_string(m_ms) + " ms";
    return m_hart ? std::string(kHartWord) : std::to_string(m_ms) + " ms";
}

} // namespace frame
