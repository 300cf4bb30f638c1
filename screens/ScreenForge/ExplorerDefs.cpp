/*
 * Maps between keys, kinds and kind names through one constant table. The first character of a key
 * gives the kind and the second gives the origin, so both are read without a look at the tree.
 * Nothing here keeps state, and a key that fits no entry yields ObjectType::None.
 */
#include "ScreenForge/ExplorerDefs.h"

#include "ui/Node.h"

#include <algorithm>
#include <array>

namespace ScreenForge::ExplorerDefs {
namespace {

struct Kind {
    char letter;
    ObjectType type;
    const char* name;
};

// Each letter and each type stands in one row, so the first match is the only one in either
// direction. aList and aTree have no row and therefore no name.
constexpr std::array<Kind, 11> kKinds{{
    {'R', ObjectType::aRoot, "Root"},
    {'A', ObjectType::anApplication, "Application"},
    {'F', ObjectType::aFrame, "Frame"},
    {'P', ObjectType::aParameter, "Parameter"},
    {'S', ObjectType::aSequence, "Sequence"},
    {'C', ObjectType::aCommand, "Command"},
    {'O', ObjectType::aCyclicOption, "CyclicOption"},
    {'I', ObjectType::aSlider, "Slider"},
    {'B', ObjectType::aPictureBox, "PictureBox"},
    {'E', ObjectType::aTabStrip, "TabStrip"},
    {'L', ObjectType::aLabel, "Label"},
}};

} // namespace

ObjectType NodeTypeOfKey(std::string_view key) {
    if (key.empty())
        return ObjectType::None;
    for (const auto& kind : kKinds)
        if (kind.letter == key.front())
            return kind.type;
    return ObjectType::None;
}

std::string NodeTypeName(ObjectType type) {
    for (const auto& kind : kKinds)
        if (kind.type == type)
            return kind.name;
    return {};
}

ObjectType KeyOrigin(std::string_view key) {
    if (key.empty())
        return ObjectType::None;
    // "CL5" gives aList and "LT3" gives aTree: a label's leading L is no origin unless it is the
    // whole key.
    const char origin = key.size() > 1 ? key[1] : key[0];
    if (origin == 'L')
        return ObjectType::aList;
    if (origin == 'T')
        return ObjectType::aTree;
    return ObjectType::None;
}

bool IsRootOrCommand(std::string_view key) {
    const ObjectType type = NodeTypeOfKey(key);
    return type == ObjectType::aCommand || type == ObjectType::aRoot;
}

bool HasChildWithText(const ui::Node& node, std::string_view text) {
    const auto& children = node.childNodes();
    return std::any_of(children.begin(), children.end(), [text](const auto& child) { return child->text() == text; });
}

} // namespace ScreenForge::ExplorerDefs
