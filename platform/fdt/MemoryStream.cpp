#include "fdt/MemoryStream.h"

#include "com/Error.h"

#include <algorithm>
#include <limits>

namespace fdt {

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

std::vector<std::uint8_t> MemoryStream::Read(std::size_t count)
{
    if (m_position >= m_bytes.size())
        return {};
    const auto available = static_cast<std::size_t>(m_bytes.size() - m_position);
    const auto n = std::min(count, available);
    const auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position);
    std::vector<std::uint8_t> result(first, first + static_cast<std::ptrdiff_t>(n));
    m_position += n;
    return result;
}

void MemoryStream::Write(const std::vector<std::uint8_t>& bytes)
{
    const auto end = m_position + bytes.size();
    if (end > m_bytes.size())
        m_bytes.resize(static_cast<std::size_t>(end));
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position));
    m_position = end;
}

std::uint64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    std::int64_t base = 0;
    switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::Current: base = static_cast<std::int64_t>(m_position); break;
    case SeekOrigin::End: base = static_cast<std::int64_t>(m_bytes.size()); break;
    }
    // base is never negative, so base + offset cannot overflow for a negative offset.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
        com::raise(com::err::InvalidProcedureCall, "MemoryStream", "Seek outside the stream");
    m_position = static_cast<std::uint64_t>(base + offset);
    return m_position;
}

std::uint64_t MemoryStream::Size() const
{
    return m_bytes.size();
}

} // namespace fdt
