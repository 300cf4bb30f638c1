#include "xml/QualifiedNames.h"

#include <algorithm>
#include <bit>

namespace xml {

namespace {

constexpr std::size_t kFnvOffset = 14695981039346656037ull;
constexpr std::size_t kFnvPrime = 1099511628211ull;

std::size_t hashOn(std::size_t hash, const char* text) {
    for (; *text; ++text) {
        hash ^= static_cast<unsigned char>(*text);
        hash *= kFnvPrime;
    }
    return hash;
}

std::size_t hashOf(const char* prefix, const char* local) {
    std::size_t hash = kFnvOffset;
    if (prefix && *prefix)
        hash = hashOn(hashOn(hash, prefix), ":");
    return hashOn(hash, local);
}

} // namespace

QualifiedNames::QualifiedNames(const std::vector<std::string_view>& names)
    : m_slots(std::bit_ceil(std::max<std::size_t>(4, names.size() * 2))) {
    m_names.reserve(names.size());
    for (const std::string_view name : names)
        m_names.emplace_back(name);
    for (std::size_t number = 0; number < m_names.size(); ++number) {
        const std::string& name = m_names[number];
        const std::size_t colon = name.find(':');
        const std::string prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
        const char* local = name.c_str() + (colon == std::string::npos ? 0 : colon + 1);
        if (find(prefix.c_str(), local) != npos)
            continue;
        const std::size_t hash = hashOf(prefix.c_str(), local);
        for (std::size_t i = hash;; ++i) {
            Slot& slot = m_slots[i & (m_slots.size() - 1)];
            if (slot.number == npos) {
                slot = Slot{hash, number};
                break;
            }
        }
    }
}

std::size_t QualifiedNames::find(const char* prefix, const char* local) const {
    if (m_names.empty())
        return npos;
    const std::size_t hash = hashOf(prefix, local);
    for (std::size_t i = hash;; ++i) {
        const Slot& slot = m_slots[i & (m_slots.size() - 1)];
        if (slot.number == npos)
            return npos;
        if (slot.hash == hash && written(m_names[slot.number], prefix, local))
            return slot.number;
    }
}

bool QualifiedNames::is(std::size_t number, const char* prefix, const char* local) const {
    return number < m_names.size() && written(m_names[number], prefix, local);
}

bool QualifiedNames::written(std::string_view name, const char* prefix, const char* local) {
    // Compared in place, so a different name is told apart at its first differing character.
    auto q = name.begin();
    if (prefix && *prefix) {
        for (; *prefix; ++prefix, ++q)
            if (q == name.end() || *q != *prefix)
                return false;
        if (q == name.end() || *q != ':')
            return false;
        ++q;
    }
    for (; *local; ++local, ++q)
        if (q == name.end() || *q != *local)
            return false;
    return q == name.end();
}

} // namespace xml
