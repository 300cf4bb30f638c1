#include "fdt/MemoryStream.h"

#include "com/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MemoryStream, WritesReadsAndSeeksLikeAFrameStream)
{
    fdt::MemoryStream stream;
    stream.Write({1, 2, 3, 4});
    EXPECT_EQ(4u, stream.Size());
    EXPECT_EQ(Bytes{}, stream.Read(2)); // at the end

    EXPECT_EQ(1u, stream.Seek(1, fdt::SeekOrigin::Begin));
    EXPECT_EQ((Bytes{2, 3}), stream.Read(2));
    EXPECT_EQ((Bytes{4}), stream.Read(10)); // fewer at the end

    EXPECT_EQ(2u, stream.Seek(-2, fdt::SeekOrigin::End));
    stream.Write({9, 9, 9}); // overwrites and grows
    EXPECT_EQ((Bytes{1, 2, 9, 9, 9}), stream.bytes());

    EXPECT_EQ(8u, stream.Seek(3, fdt::SeekOrigin::Current)); // past the end: a write fills the gap
    stream.Write({7});
    EXPECT_EQ((Bytes{1, 2, 9, 9, 9, 0, 0, 0, 7}), stream.bytes());

    // Before the start, from each origin, the most negative offset included.
    const std::pair<std::int64_t, fdt::SeekOrigin> outside[] = {
        {-10, fdt::SeekOrigin::Current},
        {-1, fdt::SeekOrigin::Begin},
        {std::numeric_limits<std::int64_t>::min(), fdt::SeekOrigin::End},
    };
    for (const auto& [offset, origin] : outside) {
        SCOPED_TRACE(offset);
        try {
            stream.Seek(offset, origin);
            ADD_FAILURE() << "seek before the start";
        } catch (const com::Error& e) {
            EXPECT_EQ(com::err::InvalidProcedureCall, e.number());
        }
    }
    EXPECT_EQ((Bytes{}), stream.Read(1)); // the position did not move
}

} // namespace
