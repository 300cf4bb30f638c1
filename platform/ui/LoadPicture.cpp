/*
 * Makes a Picture from a file or from bytes in memory, taking only the pixel size from the header
 * of a PNG, GIF, BMP or JPEG. Both entry points end in decoded, which tries one reader per format
 * and raises InvalidPicture when none finds a usable size. The pixel data is not decoded, and the
 * Picture receives just a name, a width and a height. Each reader must call has for a range before
 * reading it, because the number readers do no checking themselves.
 */
#include "ui/LoadPicture.h"

#include "com/Error.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace ui {

namespace {

constexpr const char* kLoadPictureSource = "LoadPicture";

struct Size {
    long width = 0;
    long height = 0;
};

// Reads the header bytes of one picture file; every read checks the length first.
class Header {
public:
    explicit Header(const std::string& bytes) : m_bytes(bytes) {}

    bool startsWith(std::string_view prefix) const { return std::string_view(m_bytes).starts_with(prefix); }
    bool holdsAt(size_t offset, std::string_view text) const {
        return has(offset, text.size()) && std::string_view(m_bytes).substr(offset, text.size()) == text;
    }
    bool has(size_t offset, size_t count) const { return offset + count <= m_bytes.size(); }
    unsigned byte(size_t offset) const { return static_cast<uint8_t>(m_bytes[offset]); }
    long bigEndian16(size_t at) const { return static_cast<long>(byte(at) << 8 | byte(at + 1)); }
    long bigEndian32(size_t at) const { return bigEndian16(at) << 16 | bigEndian16(at + 2); }
    long littleEndian16(size_t at) const { return static_cast<long>(byte(at) | byte(at + 1) << 8); }
    // Goes through a signed 32-bit value so that a set top bit gives a negative number even where
    // long is wider: the bytes 9C FF FF FF read as -100.
    long littleEndian32(size_t at) const {
        return static_cast<long>(static_cast<int32_t>(littleEndian16(at) | littleEndian16(at + 2) << 16));
    }

private:
    const std::string& m_bytes;
};

std::optional<Size> pngSize(const Header& h) {
    // The last check covers both numbers, the width in bytes 16 to 19 and the height in 20 to 23.
    if (!h.startsWith("\x89PNG\r\n\x1a\n") || !h.holdsAt(12, "IHDR") || !h.has(16, 8))
        return std::nullopt;
    return Size{h.bigEndian32(16), h.bigEndian32(20)};
}

std::optional<Size> gifSize(const Header& h) {
    if ((!h.startsWith("GIF87a") && !h.startsWith("GIF89a")) || !h.has(6, 4))
        return std::nullopt;
    return Size{h.littleEndian16(6), h.littleEndian16(8)};
}

std::optional<Size> bmpSize(const Header& h) {
    if (!h.startsWith("BM") || !h.has(14, 4))
        return std::nullopt;
    constexpr long kCoreHeaderSize = 12;
    // The header's own size tells the two layouts apart: the 12-byte one stores 16-bit dimensions,
    // the others are read as 32-bit ones.
    if (h.littleEndian32(14) == kCoreHeaderSize)
        return h.has(18, 4) ? std::optional(Size{h.littleEndian16(18), h.littleEndian16(20)}) : std::nullopt;
    if (!h.has(18, 8))
        return std::nullopt;
    // A negative height marks a top-down bitmap.
    return Size{h.littleEndian32(18), std::labs(h.littleEndian32(22))};
}

bool isFrameHeader(unsigned marker) {
    // The three markers left out lie within the range but do not start a frame, so their segments
    // are skipped like others.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// These markers have no length after them; reading one would take the following bytes for a length
// and lose the place.
bool isStandalone(unsigned marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// Walks the segments up to the first frame header, which holds the size.
std::optional<Size> jpegSize(const Header& h) {
    if (!h.startsWith("\xff\xd8"))
        return std::nullopt;
    size_t at = 2;
    while (h.has(at, 2)) {
        if (h.byte(at) != 0xFF)
            return std::nullopt;
        const unsigned marker = h.byte(at + 1);
        at += 2;
        if (marker == 0xFF) {
            // The second FF may itself begin the marker, so it is read again: for FF FF C0 the
            // next pass starts at the second FF and finds C0.
            --at; // fill byte before the marker
            continue;
        }
        if (isStandalone(marker))
            continue;
        if (!h.has(at, 2))
            return std::nullopt;
        // Here at points to the segment's length, two bytes followed by one for the precision. The
        // height comes next at 3 and the width at 5, so 7 bytes are needed.
        if (isFrameHeader(marker))
            return h.has(at, 7) ? std::optional(Size{h.bigEndian16(at + 5), h.bigEndian16(at + 3)}) : std::nullopt;
        // The length includes its own two bytes, so adding it lands on the next marker: from 4, a
        // length of 16 leads to 20.
        at += static_cast<size_t>(h.bigEndian16(at));
    }
    return std::nullopt;
}

std::optional<Size> pictureSize(const std::string& bytes) {
    const Header header(bytes);
    for (auto read : {pngSize, gifSize, bmpSize, jpegSize})
        if (auto size = read(header))
            return size;
    return std::nullopt;
}

std::shared_ptr<Picture> decoded(const std::string& bytes, std::string name) {
    const auto size = pictureSize(bytes);
    // A recognised header with a zero or negative dimension is refused just like an unknown
    // format.
    if (!size || size->width <= 0 || size->height <= 0)
        com::raise(com::err::InvalidPicture, kLoadPictureSource);
    return Picture::embedded(std::move(name), static_cast<int>(size->width), static_cast<int>(size->height));
}

} // namespace

std::shared_ptr<Picture> LoadPicture(std::string_view path) {
    // An empty path gives no picture instead of an error.
    if (path.empty())
        return nullptr;
    const auto file = os::nativePath(path);
    if (!os::fileExists(file))
        com::raise(com::err::FileNotFound, kLoadPictureSource,
                   com::Error::standardDescription(com::err::FileNotFound) + ": " + std::string(path));
    // The picture is named after the file alone, without its folders.
    return decoded(os::readFile(file), file.filename().string());
}

std::shared_ptr<Picture> LoadPicture(const std::vector<uint8_t>& bytes, std::string name) {
    return decoded(std::string(bytes.begin(), bytes.end()), std::move(name));
}

} // namespace ui
