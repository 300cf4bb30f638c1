// The simulated device's own encoders, against bytes worked out by hand from the HART encodings.

#include "frame/device/HartEncoding.h"
#include "frame/device/HartFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using frame::HartBytes;
using frame::HartDate;
using frame::HartEncoding;
using frame::HartFrame;

namespace {

// Each character keeps its low six bits, and four of them fill 24 bits: S, I, M and - are 13, 09,
// 0D and 2D, which pack to 4C 93 6D. Short texts are filled with blanks (20), so an empty text in
// three bytes is 82 08 20.
TEST(HartEncodingTest, PackedAsciiPacksFourCharactersIntoThreeBytes) {
    struct Case {
        std::string text;
        std::size_t bytes;
        HartBytes packed;
        std::string unpacked;
    } cases[] = {
        {"SIM-7", 6, {0x4C, 0x93, 0x6D, 0xDE, 0x08, 0x20}, "SIM-7   "},
        {"sim-7", 6, {0x4C, 0x93, 0x6D, 0xDE, 0x08, 0x20}, "SIM-7   "},
        {"", 3, {0x82, 0x08, 0x20}, "    "},
        {"@_?", 3, {0x01, 0xFF, 0xE0}, "@_? "},
        // Outside the packed set: "?"; beyond the field: cut.
        {"A~B", 3, {0x07, 0xF0, 0xA0}, "A?B "},
        {"ABCDE", 3, {0x04, 0x20, 0xC4}, "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HartBytes out;
        HartEncoding::putPackedAscii(out, c.text, c.bytes);
        EXPECT_EQ(out, c.packed);
        // Reading back gives the full width of the field, padding included: six bytes are eight
        // characters.
        EXPECT_EQ(HartEncoding::packedAsciiAt(out, 0, c.bytes), c.unpacked);
    }
}

TEST(HartEncodingTest, NumbersDatesAndTextsGoMostSignificantByteFirst) {
    HartBytes out;
    HartEncoding::putFloat(out, 12.0f);
    HartEncoding::putFloat(out, -0.5f);
    HartEncoding::putUnsigned(out, 0x123456, 3);
    HartEncoding::putUnsigned(out, 513, 2);
    HartEncoding::putDate(out, {5, 3, 2024});
    HartEncoding::putLatin1(out, "ab", 4);
    // The year goes out as its distance from 1900, so 2024 is 124. The fields start at offsets 0,
    // 4, 8, 11, 13 and 16, which the reads below use.
    EXPECT_EQ(out, (HartBytes{0x41, 0x40, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x02, 0x01,
                              5, 3, 124, 'a', 'b', 0, 0}));
    EXPECT_EQ(HartEncoding::floatAt(out, 0), 12.0f);
    EXPECT_EQ(HartEncoding::floatAt(out, 4), -0.5f);
    EXPECT_EQ(HartEncoding::unsignedAt(out, 8, 3), 0x123456u);
    EXPECT_EQ(HartEncoding::unsignedAt(out, 11, 2), 513u);
    EXPECT_EQ(HartEncoding::dateAt(out, 13), (HartDate{5, 3, 2024}));
    EXPECT_EQ(HartEncoding::latin1At(out, 16, 4), "ab");
    // A NaN compares unequal even to itself, so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(HartEncoding::floatAt(HartBytes{0x7F, 0xA0, 0x00, 0x00}, 0)));

    EXPECT_TRUE(HartEncoding::isValidDate({29, 2, 2024}));
    EXPECT_FALSE(HartEncoding::isValidDate({29, 2, 2023}));
    EXPECT_FALSE(HartEncoding::isValidDate({0, 0, 1900}));
    EXPECT_FALSE(HartEncoding::isValidDate({1, 13, 2024}));
}

TEST(HartEncodingTest, HexTextIsTwoDigitsAByte) {
    EXPECT_EQ(HartEncoding::hexText(HartBytes{0x41, 0x0A, 0xFF}), "410AFF");
    EXPECT_EQ(HartEncoding::hexText(HartBytes{0x41, 0x0A, 0xFF}, " "), "41 0A FF");
    EXPECT_EQ(HartEncoding::hexText(HartBytes{}), "");
    EXPECT_EQ(HartEncoding::fromHexText("410aFf"), (HartBytes{0x41, 0x0A, 0xFF}));
    EXPECT_EQ(HartEncoding::fromHexText(""), HartBytes{});
    // In turn: an odd number of digits, a letter beyond F, a separator and a prefix. Text written
    // with a separator therefore does not read back.
    for (const char* text : {"4", "4G", "41 0A", "0x41"})
        EXPECT_FALSE(HartEncoding::fromHexText(text)) << text;
}

TEST(HartEncodingTest, FramesAreReadAndWrittenWithTheirCheckByte) {
    // The check byte is the exclusive or of the bytes from the delimiter 82 through the data 07,
    // which gives 3D; the two preambles are left out.
    const HartBytes request{0xFF, 0xFF, 0x82, 0xBA, 0x01, 0x00, 0x00, 0x01, 0x03, 0x01, 0x07, 0x3D};
    const auto frame = HartFrame::read(request, HartFrame::kMasterToDevice);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isLong());
    EXPECT_TRUE(frame->fromPrimaryMaster());
    EXPECT_EQ(frame->address, (HartBytes{0xBA, 0x01, 0x00, 0x00, 0x01}));
    EXPECT_EQ(frame->command, 3);
    EXPECT_EQ(frame->data, HartBytes{0x07});
    EXPECT_TRUE(frame->checksumOk);
    // Written again with the same preambles, it is the same bytes.
    EXPECT_EQ(frame->write(2), request);

    // A wrong check byte still yields a frame, marked as bad, so that a reader can answer with an
    // error.
    HartBytes corrupted = request;
    corrupted.back() ^= 0x01;
    ASSERT_TRUE(HartFrame::read(corrupted, HartFrame::kMasterToDevice));
    EXPECT_FALSE(HartFrame::read(corrupted, HartFrame::kMasterToDevice)->checksumOk);
    // Another frame type, or an expansion byte announced.
    EXPECT_FALSE(HartFrame::read(request, HartFrame::kDeviceToMaster));
    HartBytes expanded = request;
    // The check byte is not adjusted, but that alone would still give a frame, as shown above; the
    // refusal comes from the changed delimiter.
    expanded[2] |= 0x20;
    EXPECT_FALSE(HartFrame::read(expanded, HartFrame::kMasterToDevice));
}

} // namespace
