#pragma once
// A seekable byte stream as the frame hands it over for export and import.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fdt {

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to count bytes from the current position; fewer at the end of the stream.
    virtual std::vector<std::uint8_t> Read(std::size_t count) = 0;
    // Writes at the current position, growing the stream as needed.
    virtual void Write(const std::vector<std::uint8_t>& bytes) = 0;
    // Moves the position and returns the new one; a position before the start raises com::Error 5.
    virtual std::uint64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::uint64_t Size() const = 0;
};

} // namespace fdt
