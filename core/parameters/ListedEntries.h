#pragma once
// What a keyed collection of the online engine held at one moment, to be dropped later: an abort
// ends what was pending when it began, and the entries listed since (a request the frame or a
// client asked from inside the notices of the ends) stay for their answers to find.

#include "com/Collection.h"

#include <string>
#include <utility>
#include <vector>

namespace PandevDtm {

template <class Item>
class ListedEntries {
public:
    explicit ListedEntries(const com::Collection<Item>& list) {
        m_entries.reserve(static_cast<std::size_t>(list.Count()));
        for (long position = 1; position <= list.Count(); ++position)
            m_entries.emplace_back(list.KeyOf(position), list.Item(position));
    }

    // Removes each entry still listed under its key; one listed anew under a key is another's
    // and stays.
    void dropFrom(com::Collection<Item>& list) const {
        for (const auto& [key, item] : m_entries)
            if (const Item* held = list.Find(key); held && *held == item)
                list.Remove(key);
    }

private:
    std::vector<std::pair<std::string, Item>> m_entries;
};

} // namespace PandevDtm
