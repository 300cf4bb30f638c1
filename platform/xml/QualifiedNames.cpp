/*
 * Numbers a fixed list of names and looks them up through a hash table with linear probing. The
 * constructor splits each name at its first colon, then enters it in the table after asking find
 * whether it is already there, so building and lookup must hash and probe alike. Nothing is
 * removed afterwards, so a free slot ends a search.
 */
#include "xml/QualifiedNames.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
    // A null and an empty prefix hash alike, and the colon is mixed in so that prefix "a" with
    // local "bc" feeds the bytes "a:bc", not those of "abc".
    if (prefix && *prefix)
        hash = hashOn(hashOn(hash, prefix), ":");
    return hashOn(hash, local);
}

} // namespace

// Three names give 6, rounded up to 8 slots; an empty list still gets 4. The power of two lets a
// mask stand in for the modulo.
QualifiedNames::QualifiedNames(const std::vector<std::string_view>& names)
    : m_slots(std::bit_ceil(std::max<std::size_t>(4, names.size() * 2))) {
    m_names.reserve(names.size());
    for (const std::string_view name : names) {
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos)
            m_names.push_back(Name{std::string(), std::string(name)});
        else
            m_names.push_back(Name{std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))});
    }
    for (std::size_t number = 0; number < m_names.size(); ++number) {
        const Name& name = m_names[number];
        if (find(name.prefix.c_str(), name.local.c_str()) != npos)
            continue;
        const std::size_t hash = hashOf(name.prefix.c_str(), name.local.c_str());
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
    // A default-built list has no slots, and the mask below would then index an empty vector.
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

bool QualifiedNames::written(const Name& name, const char* prefix, const char* local) {
    // Each part is compared up to its known length, then the asked part must end there.
    const auto same = [](const char* asked, const std::string& part) {
        // For a part without nuls, a zero from strncmp means asked is at least as long, so
        // asked[part.size()] reads no further than its terminating nul.
        return std::strncmp(asked, part.c_str(), part.size()) == 0 && asked[part.size()] == '\0';
    };
    const bool prefixed = prefix != nullptr && *prefix != '\0';
    if (prefixed != !name.prefix.empty() || (prefixed && !same(prefix, name.prefix)))
        return false;
    return same(local, name.local);
}

} // namespace xml
