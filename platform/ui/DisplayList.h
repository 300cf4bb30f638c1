#pragma once
// What a control drew on its own surface, in the order drawn: the primitives still visible. A
// filled rectangle hides, and drops, every earlier primitive whose part on the surface lies wholly
// inside it, and cuts
// an earlier rectangle it overlaps from one side down to what still shows, so repeated drawing of
// the same parts keeps the list as long as the picture, not the history.

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class DisplayList {
public:
    enum class Kind { Rectangle, Line, Text };

    // A rectangle by two corners, a line from (x1, y1) toward (x2, y2), a text with its top left
    // at (x1, y1) and its extent to (x2, y2). Coordinates in the control's scale.
    struct Item {
        Kind kind;
        float x1;
        float y1;
        float x2;
        float y2;
        int32_t color;
        std::string text;
    };

    // Onto a surface of that size (in the same scale).
    void add(Item item, float surfaceWidth, float surfaceHeight);
    void clear() { m_items.clear(); }
    const std::vector<Item>& items() const { return m_items; }

    // One line: "rect (10,0)-(160.5,40) &HFF0000", "line (10,41)-(10,60) &H80000012",
    // "text (7.5,62) &H80000012 \"10\"".
    static std::string text(const Item& item);

private:
    std::vector<Item> m_items;
};

} // namespace ui
