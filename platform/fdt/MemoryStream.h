#pragma once
// A Stream held in memory, as a frame creates one for an export or an import.

#include "com/Object.h"
#include "fdt/Stream.h"

namespace fdt {

class MemoryStream : public com::Object, public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> Read(std::size_t count) override;
    void Write(const std::vector<std::uint8_t>& bytes) override;
    std::uint64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::uint64_t Size() const override;

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_position = 0;
};

} // namespace fdt
