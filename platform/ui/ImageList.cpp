/*
 * Stores keys case-folded and folds each lookup alike, so adding "Open" after "open" raises
 * KeyNotUnique.
 */
#include "ui/ImageList.h"

#include "ui/Errors.h"

#include "com/Strings.h"

namespace ui {

void ImageList::Add(std::string_view key) {
    if (!m_keys.insert(com::foldCase(key)).second)
        raiseError(err::KeyNotUnique, "ImageList");
}

bool ImageList::contains(std::string_view key) const { return m_keys.contains(com::foldCase(key)); }

} // namespace ui
