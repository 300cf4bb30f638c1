#pragma once

#include "ui/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Loads a picture file (a path as the system writes it, "\" separators allowed). A missing file
// raises 53; a file that is no JPEG, PNG, GIF or BMP picture, or whose header is cut short, 481.
// An empty path answers nothing, which clears a control's picture. The picture is named after
// the file.
std::shared_ptr<Picture> LoadPicture(std::string_view path);

// Decodes a picture held in memory (the bytes of a picture file), named as given; nothing is
// written to disk. Bytes that are no JPEG, PNG, GIF or BMP picture raise 481.
std::shared_ptr<Picture> LoadPicture(const std::vector<uint8_t>& bytes, std::string name);

} // namespace ui
