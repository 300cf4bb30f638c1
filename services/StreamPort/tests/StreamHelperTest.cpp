/*
 * Runs StreamHelper against memory streams prepared with known bytes and against one stream that
 * raises errors, checking both the data and the position each call leaves behind. The position
 * matters because the writers start wherever the stream stands, while the readers go back to the
 * beginning by themselves. Text cases compare exact UTF-16LE bytes with UTF-8 strings. The last
 * test looks the class up in a registry filled by registerClasses.
 */
#include "StreamPort/Registration.h"
#include "StreamPort/StreamHelper.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "fdt/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace StreamPort {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the concrete type so that a test can compare the content through bytes(), apart from the
// helper's own readers.
std::shared_ptr<fdt::MemoryStream> memory(Bytes bytes = {}) {
    return std::make_shared<fdt::MemoryStream>(std::move(bytes));
}

// A stream whose every call fails, as a broken frame stream would.
struct BrokenStream : fdt::Stream {
    Bytes Read(std::size_t) override { com::raise(com::err::InvalidProcedureCall); }
    void Write(const Bytes&) override { com::raise(com::err::InvalidProcedureCall); }
    std::uint64_t Seek(std::int64_t, fdt::SeekOrigin) override { com::raise(com::err::InvalidProcedureCall); }
    // Size still answers, and with a length that is not zero, so the failure has to come from
    // Read, Write or Seek and the stream cannot pass for an empty one.
    std::uint64_t Size() const override { return 6; }
};

// Gives the number of the com::Error the call raised, or 0 when it returned normally. Another
// exception type passes through and fails the test.
long errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

TEST(StreamHelper, TextIsWrittenAsUtf16WithOneNulAtThePosition) {
    const StreamHelper helper;
    struct Case {
        std::string text;
        Bytes before;      // stream content, position at its end
        Bytes expected;    // stream content afterwards
    };
    // The explicit length 5 keeps "cd" behind the NUL in the string; built from the bare literal
    // it would already end at "ab" and the cut would go untested.
    const std::vector<Case> cases = {
        {"abc", {}, {'a', 0, 'b', 0, 'c', 0, 0, 0}},
        {"", {}, {0, 0}},
        {"\xC3\xA9\xE2\x82\xAC", {}, {0xE9, 0, 0xAC, 0x20, 0, 0}},  // é€ as UTF-16LE units
        {std::string("ab\0cd", 5), {}, {'a', 0, 'b', 0, 0, 0}},       // a NUL ends the text
        {"z", {1, 2, 3}, {1, 2, 3, 'z', 0, 0, 0}},                     // appended behind the data
    };
    for (const auto& c : cases) {
        auto stream = memory(c.before);
        // The case "z" therefore starts at offset 3 and ends at 3 + 4 = 7: units need not begin at
        // an even offset.
        stream->Seek(0, fdt::SeekOrigin::End);
        helper.StringToStream(c.text, stream);
        EXPECT_EQ(stream->bytes(), c.expected) << c.text;
        EXPECT_EQ(stream->Seek(0, fdt::SeekOrigin::Current), c.expected.size()) << c.text;
    }
}

TEST(StreamHelper, TextIsReadFromTheBeginningUpToTheFirstNul) {
    const StreamHelper helper;
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The literal before "b" is
    // split because the hex escape would otherwise take the b as another digit.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{'a', 0, 'b', 0, 'c', 0, 0, 0}, "abc"},
        {{'a', 0, 'b', 0}, "ab"},                                // no NUL: the whole text
        {{'a', 0, 0, 0, 'b', 0}, "a"},                           // cut at the NUL in the middle
        {{}, ""},
        {{0, 0}, ""},
        {{'a', 0, 'b'}, "a"},                                    // odd last byte dropped
        {{0x00, 'a', 'b', 0}, "\xE6\x84\x80" "b"},                    // zero bytes inside units are no NUL
        {{0x3D, 0xD8, 0x00, 0xDE, 0, 0}, "\xF0\x9F\x98\x80"},    // a surrogate pair
    };
    for (const auto& [bytes, expected] : cases) {
        auto stream = memory(bytes);
        stream->Seek(0, fdt::SeekOrigin::End);
        EXPECT_EQ(helper.StreamToString(stream), expected);
        // The position is behind all the bytes even when the text was cut earlier: "a" followed by
        // a NUL and "b" still leaves it at 6.
        EXPECT_EQ(stream->Seek(0, fdt::SeekOrigin::Current), bytes.size());
    }
}

TEST(StreamHelper, WrittenTextsReadBackWithoutSeekingFirst) {
    const StreamHelper helper;
    auto stream = memory();
    helper.StringToStream("first", stream);
    EXPECT_EQ(helper.StreamToString(stream), "first");
    helper.StringToStream("second", stream);
    // Five letters and a NUL make 12 bytes, six and a NUL 14. The sum holds because the read
    // between the writes left the position at the end, so the second text did not overwrite the
    // first.
    EXPECT_EQ(stream->Size(), 12u + 14u);
    EXPECT_EQ(helper.StreamToString(stream), "first");
}

TEST(StreamHelper, BytesRoundTripThroughANewStream) {
    const StreamHelper helper;
    std::shared_ptr<fdt::Stream> stream;
    // Zeros at both ends show that the byte path, unlike the text path, does not stop at a NUL.
    const Bytes bytes = {0, 1, 2, 0xFF, 0};
    helper.ByteArrayToStream(bytes, stream);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Size(), bytes.size());
    EXPECT_EQ(stream->Seek(0, fdt::SeekOrigin::Current), bytes.size());
    EXPECT_EQ(helper.StreamToByteArray(stream), bytes);

    // A given stream gets the bytes at its position, nothing sought first.
    std::shared_ptr<fdt::Stream> given = memory({9, 9});
    // From position 1 the three bytes overwrite the second 9 and extend the stream to four.
    given->Seek(1, fdt::SeekOrigin::Begin);
    helper.ByteArrayToStream({7, 7, 7}, given);
    EXPECT_EQ(helper.StreamToByteArray(given), (Bytes{9, 7, 7, 7}));

    std::shared_ptr<fdt::Stream> empty = memory();
    EXPECT_TRUE(helper.StreamToByteArray(empty).empty());

    std::shared_ptr<fdt::Stream> created = memory({1});
    helper.CreateStream(created);
    EXPECT_EQ(created->Size(), 0u);
}

TEST(StreamHelper, MissingStreamIsAnInvalidArgumentAndFailingStreamsAreHandled) {
    const StreamHelper helper;
    const std::shared_ptr<fdt::Stream> none;
    EXPECT_EQ(errorOf([&] { helper.StreamToByteArray(none); }), StreamHelper::InvalidArgument);
    EXPECT_EQ(errorOf([&] { helper.StreamToString(none); }), StreamHelper::InvalidArgument);
    EXPECT_EQ(errorOf([&] { helper.StringToStream("x", none); }), StreamHelper::InvalidArgument);
    // The mask drops the sign extension where long has 64 bits, so the comparison holds for either
    // width.
    EXPECT_EQ(static_cast<unsigned long>(StreamHelper::InvalidArgument) & 0xFFFFFFFFul, 0x80070057ul);

    const std::shared_ptr<fdt::Stream> broken = std::make_shared<BrokenStream>();
    EXPECT_EQ(helper.StreamToString(broken), "");
    EXPECT_EQ(errorOf([&] { helper.StringToStream("x", broken); }), com::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { helper.StreamToByteArray(broken); }), com::err::InvalidProcedureCall);
}

TEST(StreamHelper, IsCreatedByItsNamesAndClassId) {
    com::ClassRegistry registry;
    registerClasses(registry);
    // The class id is given in lower case although ClassId is spelled in upper case, so the lookup
    // must ignore case.
    for (const char* name : {"StreamPort.StreamHelper", "{fe36c0df-cfa2-4c0c-8515-a63692de355c}",
                             "ISTREAMPORTLib.StreamHelper", "ISTREAMPORTLib.StreamHelper.1"})
        EXPECT_TRUE(registry.createAs<StreamHelper>(name)) << name;
    EXPECT_EQ(registry.classIdOf("StreamPort.StreamHelper"), StreamHelper::ClassId);
}

} // namespace
} // namespace StreamPort
