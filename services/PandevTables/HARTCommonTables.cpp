/*
 * Maps a table number to its cache slot through an array filled at compile time from the list of
 * cached tables.
 */
#include "PandevTables/HARTCommonTables.h"

#include <array>
#include <cstddef>

namespace PandevTables {
namespace {

// A number's place here is its slot: table 2 has slot 0, table 999 slot 55.
constexpr std::array<int32_t, kCachedTableCount> kCachedTables = {
    2,   3,   4,   6,   7,   8,   9,   10,  11,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,
    25,  34,  42,  51,  52,  54,  57,  58,  964, 965, 966, 967, 968, 969, 970, 971, 972, 973, 974,
    975, 977, 978, 979, 980, 981, 982, 983, 984, 985, 986, 987, 988, 989, 990, 996, 997, 999};

// Must be the largest number listed, since it sizes kSlots.
constexpr int32_t kHighestCached = 999;

// Slot by table number, so the lookup on every call is one index.
constexpr std::array<int8_t, kHighestCached + 1> kSlots = [] {
    std::array<int8_t, kHighestCached + 1> slots{};
    // Left at zero, unlisted numbers would share slot 0 with table 2.
    slots.fill(-1);
    for (std::size_t i = 0; i < kCachedTables.size(); ++i)
        slots[static_cast<std::size_t>(kCachedTables[i])] = static_cast<int8_t>(i);
    return slots;
}();

}  // namespace

int cachedTableSlot(int32_t table) {
    if (table < 0 || table > kHighestCached)
        return -1;
    return kSlots[static_cast<std::size_t>(table)];
}

}  // namespace PandevTables
