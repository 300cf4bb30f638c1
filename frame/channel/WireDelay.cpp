#include "frame/channel/WireDelay.h"

#include <charconv>

namespace frame {

WireDelay WireDelay::fixed(int64_t ms) {
    return {false, ms < 0 ? 0 : ms};
}

WireDelay WireDelay::hart() {
    return {true, 0};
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
    if (!m_hart)
        return m_ms;
    const auto bits = static_cast<int64_t>(bytes) * kBitsPerByte * 1000;
    return (bits + kBitsPerSecond / 2) / kBitsPerSecond;
}

std::string WireDelay::text() const {
    return m_hart ? std::string(kHartWord) : std::to_string(m_ms) + " ms";
}

} // namespace frame
