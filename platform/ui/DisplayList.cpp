/*
 * Keeps drawn items in a list and formats single ones as text. A new rectangle first erases what
 * it covers, then cuts the rectangles that remain, and is appended last, so it is not tested
 * against itself; lines and texts are only appended. Comparisons use extents with ordered corners,
 * whichever corners the caller gave.
 */
#include "ui/DisplayList.h"

#include "com/Conversions.h"

#include <algorithm>
#include <charconv>

namespace ui {

namespace {

struct Extent {
    float left;
    float top;
    float right;
    float bottom;
};

Extent extentOf(const DisplayList::Item& item) {
    return {std::min(item.x1, item.x2), std::min(item.y1, item.y2), std::max(item.x1, item.x2),
            std::max(item.y1, item.y2)};
}

// Equal edges count as inside, so drawing the same rectangle again replaces it.
bool covers(const Extent& outer, const Extent& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// What stays visible of an earlier rectangle that the new area overlaps from one side across its
// whole height (or width): the rest, itself a rectangle. Any other overlap leaves it as it is.
void trim(DisplayList::Item& earlier, const Extent& area) {
    auto e = extentOf(earlier);
    if (area.top <= e.top && e.bottom <= area.bottom) {
        // An earlier (0,0)-(100,40) under a new (60,0)-(120,40) takes the second case and ends at
        // x 60. Edges that only touch cut nothing, and a band through the middle would leave two
        // pieces, so the item stays whole.
        if (area.left <= e.left && area.right > e.left && area.right < e.right)
            e.left = area.right;
        else if (area.right >= e.right && area.left < e.right && area.left > e.left)
            e.right = area.left;
        else
            return;
    } else if (area.left <= e.left && e.right <= area.right) {
        if (area.top <= e.top && area.bottom > e.top && area.bottom < e.bottom)
            e.top = area.bottom;
        else if (area.bottom >= e.bottom && area.top < e.bottom && area.top > e.top)
            e.bottom = area.top;
        else
            return;
    } else {
        return;
    }
    earlier.x1 = e.left;
    earlier.y1 = e.top;
    earlier.x2 = e.right;
    earlier.y2 = e.bottom;
}

std::string number(float value) {
    char buffer[32];
    // Gives the shortest digits that read back as the same float, so 160.5 stays "160.5" and 10
    // gets no decimal point; 32 characters are enough for that form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string point(float x, float y) { return "(" + number(x) + "," + number(y) + ")"; }

// What of an item lies on a surface of that size; its own extent when nothing does.
Extent visiblePart(const DisplayList::Item& item, float width, float height) {
    auto e = extentOf(item);
    const Extent clipped{std::max(e.left, 0.0f), std::max(e.top, 0.0f), std::min(e.right, width),
                         std::min(e.bottom, height)};
    // An item from x 170 to 180 on a surface 160 wide clips to left 170 and right 160; such a
    // reversed extent could pass covers for an area that ends at 165, so the full one is used.
    return clipped.left <= clipped.right && clipped.top <= clipped.bottom ? clipped : e;
}

} // namespace

void DisplayList::add(Item item, float surfaceWidth, float surfaceHeight) {
    if (item.kind == Kind::Rectangle) {
        const auto area = extentOf(item);
        std::erase_if(m_items, [&](const Item& earlier) {
            return covers(area, visiblePart(earlier, surfaceWidth, surfaceHeight));
        });
        for (auto& earlier : m_items)
            if (earlier.kind == Kind::Rectangle)
                trim(earlier, area);
    }
    m_items.push_back(std::move(item));
}

std::string DisplayList::text(const Item& item) {
    const auto color = " &H" + com::Hex(item.color);
    switch (item.kind) {
    case Kind::Rectangle: return "rect " + point(item.x1, item.y1) + "-" + point(item.x2, item.y2) + color;
    case Kind::Line: return "line " + point(item.x1, item.y1) + "-" + point(item.x2, item.y2) + color;
    case Kind::Text: break;
    }
    return "text " + point(item.x1, item.y1) + color + " \"" + item.text + "\"";
}

} // namespace ui
