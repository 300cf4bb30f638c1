// The HART encodings of the byte and time converters, both ways, byte for byte.
#include "plinth/ByteConverter.h"
#include "plinth/TimeConverter.h"

#include "com/Error.h"
#include "os/Locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace {

using plinth::ByteConverter;
using plinth::TimeConverter;
using Bytes = std::vector<uint8_t>;

long errorOf(const std::function<void()>& step) {
    const auto error = com::trap(step);
    return error ? error->number() : 0;
}

// The field written at position 1 of a zeroed array one byte longer than the field, so a write
// outside its field shows as a changed last byte.
Bytes writtenAt1(size_t fieldLength, const std::function<void(Bytes&)>& write) {
    Bytes bytes(fieldLength + 2, 0);
    write(bytes);
    EXPECT_EQ(bytes.front(), 0) << "before the field";
    EXPECT_EQ(bytes.back(), 0) << "after the field";
    return Bytes(bytes.begin() + 1, bytes.end() - 1);
}

TEST(HARTConverters, EachWriterPutsItsFieldMostSignificantByteFirst) {
    const ByteConverter converter;
    const TimeConverter time;
    const struct {
        const char* what;
        size_t length;
        std::function<void(Bytes&)> write;
        Bytes expected;
    } cases[] = {
        {"packed ABCD", 3, [&](Bytes& b) { converter.WritePackedAscii(b, 1, "ABCD", 3); }, {0x04, 0x20, 0xC4}},
        {"packed upper-cased", 3, [&](Bytes& b) { converter.WritePackedAscii(b, 1, "abcd", 3); }, {0x04, 0x20, 0xC4}},
        {"packed blank-padded", 3, [&](Bytes& b) { converter.WritePackedAscii(b, 1, "AB", 3); }, {0x04, 0x28, 0x20}},
        {"packed trailing blanks beyond the field",
         3,
         [&](Bytes& b) { converter.WritePackedAscii(b, 1, "ABCD   ", 3); },
         {0x04, 0x20, 0xC4}},
        {"packed 5 characters in 4 bytes",
         4,
         [&](Bytes& b) { converter.WritePackedAscii(b, 1, "ABCDE", 4); },
         {0x04, 0x20, 0xC4, 0x14}},
        {"packed set bounds", 3, [&](Bytes& b) { converter.WritePackedAscii(b, 1, " _", 3); }, {0x81, 0xF8, 0x20}},
        {"float 4", 4, [&](Bytes& b) { converter.WriteFloat(b, 1, 4.0f); }, {0x40, 0x80, 0x00, 0x00}},
        {"float -1.5", 4, [&](Bytes& b) { converter.WriteFloat(b, 1, -1.5f); }, {0xBF, 0xC0, 0x00, 0x00}},
        {"16-bit", 2, [&](Bytes& b) { converter.WriteInt16(b, 1, -32767); }, {0x80, 0x01}},
        {"time 16-bit", 2, [&](Bytes& b) { time.WriteInt16(b, 1, 513); }, {0x02, 0x01}},
        {"24-bit", 3, [&](Bytes& b) { converter.WriteInt24(b, 1, 70000); }, {0x01, 0x11, 0x70}},
        {"unsigned 1", 1, [&](Bytes& b) { converter.WriteUnsigned(b, 1, 255, 1); }, {0xFF}},
        {"unsigned 4", 4, [&](Bytes& b) { converter.WriteUnsigned(b, 1, 0x01020304, 4); }, {1, 2, 3, 4}},
        {"unsigned 5", 5, [&](Bytes& b) { converter.WriteUnsigned(b, 1, 0x0100000000, 5); }, {1, 0, 0, 0, 0}},
        {"unsigned 8",
         8,
         [&](Bytes& b) { converter.WriteUnsigned(b, 1, 1099511627776.0, 8); },
         {0, 0, 1, 0, 0, 0, 0, 0}},
        {"unsigned 10", 10, [&](Bytes& b) { converter.WriteUnsigned(b, 1, 258, 10); }, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {"date 5 March 2024",
         3,
         [&](Bytes& b) { converter.WriteDate(b, 1, 124 * 65536 + 3 * 256 + 5); },
         {0x05, 0x03, 0x7C}},
        {"time 12:30:15", 4, [&](Bytes& b) { time.WriteTime(b, 1, "12:30:15"); }, {0x55, 0xDB, 0xFB, 0x00}},
        {"time 0:0:0", 4, [&](Bytes& b) { time.WriteTime(b, 1, "00:00:00"); }, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writtenAt1(c.length, c.write), c.expected);
    }
}

TEST(HARTConverters, EachReaderTakesItsFieldFromThePosition) {
    const ByteConverter converter;
    const TimeConverter time;
    const struct {
        const char* what;
        Bytes field;
        std::function<std::string(const Bytes&)> read;
        std::string expected;
    } cases[] = {
        {"packed", {0x04, 0x20, 0xC4}, [&](const Bytes& b) { return converter.ReadPackedAscii(b, 1, 4); }, "ABCD"},
        {"packed 6 bytes",
         {0x51, 0x4B, 0x71, 0xD3, 0x0C, 0x60},
         [&](const Bytes& b) { return converter.ReadPackedAscii(b, 1, 8); },
         "TT-1401 "},
        {"packed 5 of 4 bytes",
         {0x04, 0x20, 0xC4, 0x14},
         [&](const Bytes& b) { return converter.ReadPackedAscii(b, 1, 5); },
         "ABCDE"},
        {"float 4", {0x40, 0x80, 0, 0}, [&](const Bytes& b) { return converter.ReadFloat(b, 1); }, "4"},
        {"float 0.1", {0x3D, 0xCC, 0xCC, 0xCD}, [&](const Bytes& b) { return converter.ReadFloat(b, 1); }, "0.1"},
        {"float of eight digits", {0x3F, 0x9E, 0x06, 0x51}, [&](const Bytes& b) { return converter.ReadFloat(b, 1); },
         "1.2345678"},
        {"quiet NaN", {0x7F, 0xC0, 0, 0}, [&](const Bytes& b) { return converter.ReadFloat(b, 1); }, "1.#QNAN"},
        {"negative NaN", {0xFF, 0xC0, 0, 0}, [&](const Bytes& b) { return converter.ReadFloat(b, 1); }, "-1.#QNAN"},
        {"infinity", {0x7F, 0x80, 0, 0}, [&](const Bytes& b) { return converter.ReadFloat(b, 1); }, "1.#INF"},
        {"-infinity", {0xFF, 0x80, 0, 0}, [&](const Bytes& b) { return converter.ReadFloat(b, 1); }, "-1.#INF"},
        {"24-bit",
         {0x01, 0x11, 0x70},
         [&](const Bytes& b) { return std::to_string(converter.ReadInt24(b, 1)); },
         "70000"},
        {"unsigned 4",
         {0x80, 0, 0, 1},
         [&](const Bytes& b) { return std::to_string(converter.ReadUnsigned(b, 1, 4)); },
         "2147483649"},
        {"unsigned 10",
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 2},
         [&](const Bytes& b) { return std::to_string(converter.ReadUnsigned(b, 1, 10)); },
         "258"},
        {"16-bit", {0x80, 0x01}, [&](const Bytes& b) { return std::to_string(time.ReadInt16(b, 1)); }, "-32767"},
        {"date", {0x05, 0x03, 0x7C}, [&](const Bytes& b) { return converter.ReadDate(b, 1, 0); }, "2024-03-05"},
        {"zero date", {0, 0, 0}, [&](const Bytes& b) { return converter.ReadDate(b, 1, 0); }, " 0- 0- 1900"},
        {"31 February", {31, 2, 124}, [&](const Bytes& b) { return converter.ReadDate(b, 1, 0); }, "31- 2- 2024"},
        {"time",
         {0x55, 0xDB, 0xFB, 0x00 + 31},
         [&](const Bytes& b) {
             const auto t = time.ReadTime(b, 1);
             return std::to_string(t.hours) + ":" + std::to_string(t.minutes) + ":" + std::to_string(t.seconds) + "." +
                    std::to_string(t.milliseconds);
         },
         "12:30:15.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The field between two foreign bytes, so a reader that strays out of it shows.
        Bytes bytes(c.field.size() + 2, 0xEE);
        std::copy(c.field.begin(), c.field.end(), bytes.begin() + 1);
        EXPECT_EQ(c.read(bytes), c.expected);
    }
}

TEST(HARTConverters, FloatTextsFollowTheLocalesDecimalSeparator) {
    os::Locale::current().setDecimalSeparator(',');
    const ByteConverter converter;
    EXPECT_EQ(converter.ReadFloat({0x3E, 0, 0, 0}, 0), "0,125");
    EXPECT_EQ(converter.ReadFloat({0xFF, 0x80, 0, 0}, 0), "-1,#INF");
    EXPECT_EQ(ByteConverter::SpecialNumberText(ByteConverter::SpecialNumber::QuietNaN, ','), "1,#QNAN");
}

// Every single a device sends comes back as its own four bytes through the double that holds it,
// and compares equal to itself bit for bit.
TEST(HARTConverters, EverySingleReadIsWrittenBackAsItsOwnBytes) {
    const ByteConverter converter;
    const Bytes cases[] = {
        {0x7F, 0xA0, 0x00, 0x00}, // NaN, "not used", signalling
        {0x7F, 0xC0, 0x00, 0x00}, // the quiet NaN
        {0xFF, 0xC0, 0x00, 0x01}, // a negative NaN with a payload
        {0x7F, 0x80, 0x00, 0x00}, {0xFF, 0x80, 0x00, 0x00}, // the infinities
        {0x7F, 0x7F, 0xFF, 0xFF}, {0xFF, 0x7F, 0xFF, 0xFF}, // the largest magnitudes
        {0x80, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x01}, // a negative zero, the smallest subnormal
        {0x3F, 0x9E, 0x06, 0x51},
    };
    for (const Bytes& read : cases) {
        SCOPED_TRACE(::testing::PrintToString(read));
        const double value = converter.ReadSingle(read, 0);
        EXPECT_EQ(writtenAt1(4, [&](Bytes& b) { converter.WriteSingle(b, 1, value); }), read);
        const auto bits = ByteConverter::SingleBits(value);
        ASSERT_TRUE(bits);
        EXPECT_EQ(ByteConverter::SingleBits(ByteConverter::SingleAsDouble(*bits)), bits);
    }
    // The largest single as its shortest text reads as a double a little above it: still that single.
    EXPECT_EQ(writtenAt1(4, [&](Bytes& b) { converter.WriteSingle(b, 1, 3.4028235e38); }),
              (Bytes{0x7F, 0x7F, 0xFF, 0xFF}));
    EXPECT_EQ(writtenAt1(4, [&](Bytes& b) { converter.WriteSingle(b, 1, 0.1); }), (Bytes{0x3D, 0xCC, 0xCC, 0xCD}));
    EXPECT_EQ(ByteConverter::SingleBits(3.5e38), std::nullopt);
}

TEST(HARTConverters, ValuesThatDoNotFitAndFieldsOutsideTheDataRaise) {
    const ByteConverter converter;
    const TimeConverter time;
    Bytes bytes(4);
    const struct {
        const char* what;
        std::function<void()> step;
        long error;
    } cases[] = {
        {"24-bit negative", [&] { converter.WriteInt24(bytes, 0, -1); }, com::err::Overflow},
        {"24-bit too large", [&] { converter.WriteInt24(bytes, 0, 0x1000000); }, com::err::Overflow},
        {"unsigned too large", [&] { converter.WriteUnsigned(bytes, 0, 256, 1); }, com::err::Overflow},
        {"unsigned negative", [&] { converter.WriteUnsigned(bytes, 0, -1, 4); }, com::err::Overflow},
        {"date before 1900", [&] { converter.WriteDate(bytes, 0, -65536 + 257); }, com::err::Overflow},
        {"date after 2155", [&] { converter.WriteDate(bytes, 0, 256 * 65536 + 257); }, com::err::Overflow},
        {"packed text longer than its field", [&] { converter.WritePackedAscii(bytes, 0, "ABCDE", 3); },
         com::err::Overflow},
        {"packed character outside the set", [&] { converter.WritePackedAscii(bytes, 0, "A~", 3); },
         com::err::Overflow},
        {"packed character beyond ANSI", [&] { converter.WritePackedAscii(bytes, 0, "\u20AC", 3); },
         com::err::Overflow},
        {"packed control character", [&] { converter.WritePackedAscii(bytes, 0, "A\tB", 3); }, com::err::Overflow},
        {"no time of day", [&] { time.WriteTime(bytes, 0, "24:00:00"); }, com::err::TypeMismatch},
        {"no seconds", [&] { time.WriteTime(bytes, 0, "12:30"); }, com::err::TypeMismatch},
        {"float past the end", [&] { converter.WriteFloat(bytes, 1, 1.0f); }, com::err::SubscriptOutOfRange},
        {"single too large", [&] { converter.WriteSingle(bytes, 0, -1e39); }, com::err::Overflow},
        {"negative position", [&] { converter.WriteInt16(bytes, -1, 1); }, com::err::SubscriptOutOfRange},
        {"packed past the end", [&] { converter.ReadPackedAscii(bytes, 0, 6); }, com::err::SubscriptOutOfRange},
        {"time past the end", [&] { time.ReadTime(bytes, 2); }, com::err::SubscriptOutOfRange},
        {"long number",
         [&] {
             converter.ReadUnsigned(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 9);
         },
         com::err::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.step), c.error);
    }
}

} // namespace
