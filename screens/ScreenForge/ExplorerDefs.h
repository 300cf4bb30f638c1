#pragma once
// The node kinds of the designer's explorer tree: the key letter that starts every key of a
// kind, the type name (also the key of the kind's image), and where a dragged key comes from.

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {
class Node;
}

namespace ScreenForge {

enum class ObjectType : int32_t {
    None = 0,
    aRoot = 1,
    anApplication = 2,
    aFrame = 3,
    aParameter = 4,
    aSequence = 5,
    aCommand = 6,
    aCyclicOption = 7,
    aSlider = 8,
    aPictureBox = 9,
    aTabStrip = 10,
    aLabel = 11,
    // Origins of a dragged key, no node kinds: the list of device functions, the tree.
    aList = 20,
    aTree = 21,
};

namespace ExplorerDefs {

inline constexpr const char* kRootKey = "Root";

// By the key's first character; lower case, an unknown letter or an empty key give None.
ObjectType NodeTypeOfKey(std::string_view key);
// Empty for anything but a node kind.
std::string NodeTypeName(ObjectType type);
// By the key's second character ("L" list, "T" tree); the first one of a one-character key.
ObjectType KeyOrigin(std::string_view key);
bool IsRootOrCommand(std::string_view key);
// True when one of the node's direct children has exactly that text.
bool HasChildWithText(const ui::Node& node, std::string_view text);

} // namespace ExplorerDefs
} // namespace ScreenForge
