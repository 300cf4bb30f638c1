#include "os/Debugger.h"

#include "os/Environment.h"
#include "os/SecretTexts.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>

namespace os {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

std::vector<Debugger::Capture*>& captures() {
    static std::vector<Debugger::Capture*> list;
    return list;
}

// A capture's lines go into blocks of this size; a longer line gets a block of its own.
constexpr std::size_t kCaptureBlockSize = std::size_t{1} << 20;

// The number of live captures, kept beside the list so that a line nobody takes costs no lock.
std::atomic<std::size_t> g_captureCount{0};

// Read again whenever the environment has changed, so that setting the variable while the process
// runs takes effect at once; the process changes its environment only through os::setEnv and
// os::unsetEnv, which count their changes.
bool copiesToStderr() {
    static std::atomic<std::uint64_t> readAt{~std::uint64_t{0}};
    static std::atomic<bool> copies{false};
    const std::uint64_t generation = environmentGeneration();
    if (readAt.load(std::memory_order_acquire) != generation) {
        copies.store(std::getenv("PANDEV_DEBUG_OUTPUT") != nullptr, std::memory_order_relaxed);
        readAt.store(generation, std::memory_order_release);
    }
    return copies.load(std::memory_order_relaxed);
}

std::set<std::string, std::less<>>& linesWrittenOnce() {
    static std::set<std::string, std::less<>> lines;
    return lines;
}

} // namespace

void Debugger::outputOnce(std::string_view line) {
    {
        std::lock_guard lock(sinkMutex());
        if (!linesWrittenOnce().emplace(line).second)
            return;
    }
    output(line);
}

void Debugger::forgetLinesWrittenOnce() {
    std::lock_guard lock(sinkMutex());
    linesWrittenOnce().clear();
}

bool Debugger::listening() { return g_captureCount.load(std::memory_order_acquire) != 0 || copiesToStderr(); }

void Debugger::output(std::string_view text) {
    // Most lines go nowhere: they are neither masked nor copied.
    const bool toStderr = copiesToStderr();
    if (!toStderr && g_captureCount.load(std::memory_order_acquire) == 0)
        return;
    std::string masked;
    std::string_view line = text;
    if (SecretTexts::any()) {
        masked = SecretTexts::mask(text);
        line = masked;
    }
    std::lock_guard lock(sinkMutex());
    for (Capture* capture : captures())
        capture->append({&line, 1});
    if (toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stderr);
    }
}

void Debugger::output(std::initializer_list<std::string_view> pieces) {
    output(std::span<const std::string_view>(pieces.begin(), pieces.size()));
}

void Debugger::output(std::span<const std::string_view> pieces) {
    const bool toStderr = copiesToStderr();
    if (!toStderr && g_captureCount.load(std::memory_order_acquire) == 0)
        return;
    // A secret may span two pieces, and stderr takes whole lines.
    if (toStderr || SecretTexts::any()) {
        std::string line;
        for (const std::string_view piece : pieces)
            line += piece;
        output(line);
        return;
    }
    std::lock_guard lock(sinkMutex());
    for (Capture* capture : captures())
        capture->append(pieces);
}

Debugger::Capture::Capture() {
    std::lock_guard lock(sinkMutex());
    captures().push_back(this);
    g_captureCount.store(captures().size(), std::memory_order_release);
}

Debugger::Capture::~Capture() {
    std::lock_guard lock(sinkMutex());
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    g_captureCount.store(list.size(), std::memory_order_release);
}

const std::vector<std::string>& Debugger::Capture::lines() const {
    for (std::size_t i = m_lines.size(); i < m_views.size(); ++i)
        m_lines.emplace_back(m_views[i]);
    return m_lines;
}

bool Debugger::Capture::contains(std::string_view line) const {
    return std::find(m_views.begin(), m_views.end(), line) != m_views.end();
}

void Debugger::Capture::clear() {
    m_blocks.clear();
    m_blockSize = 0;
    m_blockUsed = 0;
    m_views.clear();
    m_lines.clear();
}

void Debugger::Capture::append(std::span<const std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    if (m_blocks.empty() || m_blockSize - m_blockUsed < size) {
        m_blockSize = std::max(kCaptureBlockSize, size);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
        m_blockUsed = 0;
    }
    char* const start = m_blocks.back().get() + m_blockUsed;
    char* end = start;
    for (const std::string_view piece : pieces)
        end = std::copy(piece.begin(), piece.end(), end);
    m_blockUsed += size;
    m_views.emplace_back(start, size);
}

} // namespace os
