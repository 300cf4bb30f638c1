#pragma once

#include "ui/Picture.h"

#include <memory>
#include <string_view>

namespace ui {

// Loads a picture file (a path as the system writes it, "\" separators allowed). A missing file
// raises 53; a file that is no JPEG, PNG, GIF or BMP picture, or whose header is cut short, 481.
// An empty path answers nothing, which clears a control's picture. The picture is named after
// the file.
std::shared_ptr<Picture> LoadPicture(std::string_view path);

} // namespace ui
