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
    const std::string masked = SecretTexts::mask(text);
    const std::string_view line = masked;
    std::lock_guard lock(sinkMutex());
    for (Capture* capture : captures())
        capture->lines_.emplace_back(line);
    if (toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stderr);
    }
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

bool Debugger::Capture::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

} // namespace os
