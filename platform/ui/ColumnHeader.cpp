/*
 * Works out a column's left edge on demand from the widths before it, and sends key changes
 * through the owning collection while the header still belongs to it. The link back is weak, so a
 * header held after its removal, or after the list is gone, answers for itself alone.
 */
#include "ui/ColumnHeader.h"

#include "ui/ColumnHeaderCollection.h"

#include "com/Error.h"

namespace ui {

void ColumnHeader::setWidth(float width) {
    if (width < 0)
        com::raise(com::err::InvalidPropertyValue, "ColumnHeader");
    m_width = width;
}

float ColumnHeader::left() const {
    const auto headers = m_headers.lock();
    if (!headers || !headers->contains(*this))
        return 0;
    float left = 0;
    // Positions count from 1, so the first column skips the loop and stays at 0; after widths of
    // 1440 and 1000 the third starts at 2440.
    for (long i = 1; i < index(); ++i)
        left += headers->Item(i)->width();
    return left;
}

void ColumnHeader::setKey(std::string key) {
    const auto headers = m_headers.lock();
    if (headers && headers->contains(*this))
        headers->setKey(*this, std::move(key));
    else
        setKeyOutsideCollection(std::move(key));
}

const com::DispatchTable& ColumnHeader::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<ColumnHeader> t;
        addCommonMembers(t, "Text");
        detail::property<&ColumnHeader::width, &ColumnHeader::setWidth>(t, "Width");
        detail::readOnly<&ColumnHeader::left>(t, "Left");
        detail::property<&ColumnHeader::key, &ColumnHeader::setKey>(t, "Key");
        return t;
    }();
    return table;
}

} // namespace ui
