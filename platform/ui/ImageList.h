#pragma once
// The images a tree view shows, known by their key; the headless list keeps the keys only. Keys
// are matched without regard to case; a key in use raises 35602.

#include "com/Object.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace ui {

class ImageList : public com::Object {
public:
    long Count() const { return static_cast<long>(m_keys.size()); }
    void Add(std::string_view key);
    bool contains(std::string_view key) const;

private:
    std::unordered_set<std::string> m_keys;
};

} // namespace ui
