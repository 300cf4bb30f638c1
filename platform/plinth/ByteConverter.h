#pragma once
// The HART encodings of values in the data bytes of a request or a response: integers and
// floats most significant byte first, floats in IEEE 754 single precision, packed ASCII (four
// 6-bit characters in three bytes) and the date as day, month and year - 1900. Every operation
// takes the data bytes and the position where its field starts; a field that leaves the array
// raises 9, a value that does not fit its field raises 6.

#include "com/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinth {

class ByteConverter : public com::Object {
public:
    using Bytes = std::vector<uint8_t>;

    // The texts a float field reads as when it holds no number, built with a decimal separator:
    // "1" + separator + "#QNAN", "-1" + separator + "#QNAN", "1" + separator + "#INF" and
    // "-1" + separator + "#INF".
    enum class SpecialNumber { QuietNaN, NegativeQuietNaN, Infinity, NegativeInfinity };
    static std::string SpecialNumberText(SpecialNumber which, char decimalSeparator);

    // The text upper-cased and cut or padded with blanks to the length * 4 / 3 characters the
    // field holds; a character outside the packed set (blank to underscore) is written as "?".
    void WritePackedAscii(Bytes& bytes, int32_t position, std::string_view text, int32_t length) const;
    // That many characters from the bytes they take (6 bits each, the last byte rounded up).
    std::string ReadPackedAscii(const Bytes& bytes, int32_t position, int32_t characters) const;

    void WriteFloat(Bytes& bytes, int32_t position, float value) const;
    // The shortest text that reads back to the same single (decimal separator of the locale;
    // 4.0 is "4", 1.2345678 keeps its eight digits), or one of the special number texts when the
    // field holds a NaN or an infinity.
    std::string ReadFloat(const Bytes& bytes, int32_t position) const;

    // The single the four bytes hold, in the double that values are kept in, bit for bit: a NaN
    // keeps its payload and its quiet bit (a plain conversion would set it), a zero its sign.
    // WriteSingle packs it back into the same four bytes.
    double ReadSingle(const Bytes& bytes, int32_t position) const;
    // A double as a single: one that ReadSingle made goes back to its own bits, any other number
    // to the nearest single; a finite number beyond the single range raises 6.
    void WriteSingle(Bytes& bytes, int32_t position, double value) const;
    // The double that holds the single of these bits, and the bits of the single a double holds
    // (the nearest single for a number that is none); nothing for a finite number beyond the
    // single range. The two undo each other.
    static double SingleAsDouble(uint32_t bits);
    static std::optional<uint32_t> SingleBits(double value);

    void WriteInt16(Bytes& bytes, int32_t position, int16_t value) const;
    // 0 to 16777215.
    void WriteInt24(Bytes& bytes, int32_t position, int32_t value) const;
    int32_t ReadInt24(const Bytes& bytes, int32_t position) const;

    // A whole number of 0 or more over the whole field of length bytes; a field longer than 8
    // bytes starts with zero bytes.
    void WriteUnsigned(Bytes& bytes, int32_t position, double value, int32_t length) const;
    // Raises 6 when a field longer than 8 bytes holds more than its last 8 carry.
    uint64_t ReadUnsigned(const Bytes& bytes, int32_t position, int32_t length) const;

    // packedDate is (year - 1900) * 65536 + month * 256 + day: written day first, then month,
    // then year - 1900.
    void WriteDate(Bytes& bytes, int32_t position, int32_t packedDate) const;
    // Option 0 (the only one): a calendar date as "yyyy-mm-dd"; any other three bytes as day,
    // month and year in blank-padded fields, " d- m- yyyy" (three zero bytes: " 0- 0- 1900").
    std::string ReadDate(const Bytes& bytes, int32_t position, int32_t option) const;
};

} // namespace plinth
