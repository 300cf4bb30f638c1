#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

// A fixed list of qualified names as written ("prefix:local" or "local"), numbered from 0 in the
// order given and found by hash. An element class reads all the attributes it declares in one
// pass over an element's attributes (XmlHelper::AttributeTexts) instead of one pass per name.
// Names are asked for as the tree holds them: a prefix (null or empty for none) and a local
// name, both ending in a nul.
class QualifiedNames {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    QualifiedNames() = default;
    // A name listed twice keeps its first number.
    explicit QualifiedNames(const std::vector<std::string_view>& names);

    std::size_t size() const { return m_names.size(); }
    // The number of prefix:local; npos when not listed.
    std::size_t find(const char* prefix, const char* local) const;
    // Whether name number is prefix:local: the cheap test of the name expected next.
    bool is(std::size_t number, const char* prefix, const char* local) const;

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t number = npos; // npos: a free slot
    };
    struct Name {
        std::string prefix; // empty when none
        std::string local;
    };
    static bool written(const Name& name, const char* prefix, const char* local);

    std::vector<Name> m_names;
    std::vector<Slot> m_slots; // open addressing over a power of two, at most half full
};

} // namespace xml
