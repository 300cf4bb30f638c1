#include "os/Debugger.h"

#include "os/SecretTexts.h"

#include <algorithm>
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

void Debugger::output(std::string_view text) {
    const std::string masked = SecretTexts::mask(text);
    const std::string_view line = masked;
    std::lock_guard lock(sinkMutex());
    for (Capture* capture : captures())
        capture->lines_.emplace_back(line);
    if (std::getenv("PANDEV_DEBUG_OUTPUT")) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stderr);
    }
}

Debugger::Capture::Capture() {
    std::lock_guard lock(sinkMutex());
    captures().push_back(this);
}

Debugger::Capture::~Capture() {
    std::lock_guard lock(sinkMutex());
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Debugger::Capture::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

} // namespace os
