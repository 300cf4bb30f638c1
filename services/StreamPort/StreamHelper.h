#pragma once
// Moves data between a frame stream and the two kinds of value the DTM handles directly: a byte
// array and a text. Texts cross the stream as UTF-16LE code units; a written text ends with one
// NUL unit. The helper keeps nothing between calls.

#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fdt {
class Stream;
}

namespace StreamPort {

class StreamHelper : public com::Object {
public:
    static constexpr const char* ProgId = "StreamPort.StreamHelper";
    static constexpr const char* ClassId = "{FE36C0DF-CFA2-4C0C-8515-A63692DE355C}";
    static constexpr const char* InterfaceId = "{712CAF18-B9E9-43F6-9394-3012B343737F}";
    static constexpr const char* Description = "HART StreamHelper Class";
    // E_INVALIDARG as a 32-bit signed number, raised as a com::Error when no stream is given.
    static constexpr long InvalidArgument = -2147024809L;

    // Stores a new, empty memory stream in `stream` (replacing what it held).
    void CreateStream(std::shared_ptr<fdt::Stream>& stream) const;

    // The whole stream from its beginning; the position is left behind the data read.
    // Errors of the stream reach the caller.
    std::vector<std::uint8_t> StreamToByteArray(const std::shared_ptr<fdt::Stream>& stream) const;

    // Writes the bytes at the stream's current position; an empty `stream` first gets a new
    // memory stream. Errors of the write reach the caller.
    void ByteArrayToStream(const std::vector<std::uint8_t>& bytes, std::shared_ptr<fdt::Stream>& stream) const;

    // The stream's content from its beginning read as UTF-16LE, up to the first NUL unit or the
    // end; an odd last byte is dropped. Never fails once a stream is given: a failing stream
    // gives what could be read before (empty when nothing).
    std::string StreamToString(const std::shared_ptr<fdt::Stream>& stream) const;

    // Writes the text up to its first NUL as UTF-16LE followed by one NUL unit at the stream's
    // current position. Never creates a stream. Errors of the write reach the caller.
    void StringToStream(const std::string& text, const std::shared_ptr<fdt::Stream>& stream) const;
};

} // namespace StreamPort
