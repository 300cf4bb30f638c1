#include "os/SecretTexts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace os {

namespace {

std::mutex& secretsMutex() {
    static std::mutex m;
    return m;
}

// Kept upper case, so a search compares against one form only.
std::set<std::string, std::less<>>& secrets() {
    static std::set<std::string, std::less<>> list;
    return list;
}

// Every trace line passes here; without secrets it must cost no lock.
std::atomic<bool> g_anySecret{false};

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

} // namespace

void SecretTexts::add(std::string_view secret) {
    if (secret.empty())
        return;
    std::lock_guard lock(secretsMutex());
    secrets().insert(upperCased(secret));
    g_anySecret.store(true, std::memory_order_release);
}

std::string SecretTexts::mask(std::string_view text) {
    std::string result(text);
    if (!g_anySecret.load(std::memory_order_acquire))
        return result;
    const std::string folded = upperCased(text);
    std::lock_guard lock(secretsMutex());
    for (const std::string& secret : secrets()) {
        // Searched in the unmasked text, so overlapping secrets are all found.
        for (auto at = folded.find(secret); at != std::string::npos; at = folded.find(secret, at + 1))
            std::fill_n(result.begin() + static_cast<std::ptrdiff_t>(at), secret.size(), '*');
    }
    return result;
}

bool SecretTexts::any() { return g_anySecret.load(std::memory_order_acquire); }

void SecretTexts::clear() {
    std::lock_guard lock(secretsMutex());
    secrets().clear();
    g_anySecret.store(false, std::memory_order_release);
}

} // namespace os
