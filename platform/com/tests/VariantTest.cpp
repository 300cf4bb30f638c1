/*
 * Checks the Variant value type: which type each C++ value is held as, what the accessors accept,
 * how two values compare and how they convert. Two comparisons are kept apart: sameTypeAndValue
 * wants equal types as well as equal values, while vbCompare and vbEquals follow VB and compare
 * numbers across types. Conversions with to<T> also follow VB, including its rounding and its True
 * of -1. Wrong types raise TypeMismatch, and numbers out of range raise Overflow.
 */
#include "com/Variant.h"
#include "com/Object.h"

#include "ErrorCheck.h"

#include <cmath>

using namespace com;

namespace {

struct Thing : Object {
    int id = 3;
};

TEST(Variant, HoldsEachType) {
    // The literal "s" must arrive as text: a pointer also converts to bool, which C++ would prefer
    // over a conversion through std::string.
    const struct {
        Variant value;
        VarType type;
    } cases[] = {
        {Variant(), VarType::Empty},
        {Variant::null(), VarType::Null},
        {true, VarType::Boolean},
        {uint8_t(1), VarType::Byte},
        {int16_t(1), VarType::Int16},
        {int32_t(1), VarType::Int32},
        {1L, VarType::Int32},
        {1.5f, VarType::Single},
        {1.5, VarType::Double},
        {Date(1), VarType::Date},
        {"s", VarType::String},
        {std::string("s"), VarType::String},
        {std::vector<uint8_t>{1, 2}, VarType::Bytes},
        {std::vector<Variant>{1, "a"}, VarType::Array},
        {std::make_shared<Thing>(), VarType::Object},
        {nullptr, VarType::Object},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.type(), c.type) << typeName(c.type);
    // A long is held as Int32, so a value above 2147483647 is refused instead of being cut.
    EXPECT_COM_ERROR(Variant(5000000000L), err::Overflow);
}

TEST(Variant, AccessorsCheckTheType) {
    const Variant thing(std::make_shared<Thing>());
    EXPECT_EQ(thing.objectAs<Thing>()->id, 3);
    EXPECT_EQ(Variant(nullptr).object(), nullptr);
    // Empty reads as no object, just like a null pointer, whereas text raises an error.
    EXPECT_EQ(Variant().object(), nullptr);
    EXPECT_COM_ERROR(Variant("x").object(), err::TypeMismatch);
    EXPECT_COM_ERROR(Variant(1.5).bytes(), err::TypeMismatch);
    EXPECT_COM_ERROR(Variant("x").array(), err::TypeMismatch);
    EXPECT_COM_ERROR(thing.toInt32(), err::TypeMismatch);

    // Arrays are 0-based values: a copy is independent; empty means upper bound -1.
    Variant list(std::vector<Variant>{int16_t(7), "seven"});
    Variant copy = list;
    copy.array()[0] = int16_t(8);
    EXPECT_EQ(list.array()[0].toInt16(), 7);
    // The cast comes before the subtraction because size() is unsigned and 0 - 1 would wrap to a
    // huge number.
    EXPECT_EQ(static_cast<long>(Variant(std::vector<Variant>{}).array().size()) - 1, -1);
    EXPECT_EQ(Variant(std::vector<uint8_t>{1, 2}).bytes().size(), 2u);
}

TEST(Variant, SameTypeAndValueNeedsTheSameType) {
    EXPECT_TRUE(sameTypeAndValue(Variant("a"), Variant(std::string("a"))));
    EXPECT_FALSE(sameTypeAndValue(Variant("a"), Variant("A")));
    EXPECT_FALSE(sameTypeAndValue(Variant(int16_t(1)), Variant(int32_t(1))));
    EXPECT_FALSE(sameTypeAndValue(Variant(uint8_t(1)), Variant(int16_t(1))));
    EXPECT_FALSE(sameTypeAndValue(Variant(1.0f), Variant(1.0)));
    EXPECT_TRUE(sameTypeAndValue(Variant(0.1f), Variant(0.1f)));
    EXPECT_TRUE(sameTypeAndValue(Variant(), Variant()));
    EXPECT_TRUE(sameTypeAndValue(Variant::null(), Variant::null()));
    EXPECT_FALSE(sameTypeAndValue(Variant(), Variant::null()));
    auto t = std::make_shared<Thing>();
    EXPECT_TRUE(sameTypeAndValue(Variant(t), Variant(t)));
    // Objects are the same only by identity: both Things have id 3, yet they differ.
    EXPECT_FALSE(sameTypeAndValue(Variant(t), Variant(std::make_shared<Thing>())));
    EXPECT_TRUE(sameTypeAndValue(Variant(std::vector<Variant>{1, "x"}), Variant(std::vector<Variant>{1, "x"})));
    // The rule also holds inside arrays: an Int32 1 is not a Double 1.0.
    EXPECT_FALSE(sameTypeAndValue(Variant(std::vector<Variant>{1, "x"}), Variant(std::vector<Variant>{1.0, "x"})));
}

TEST(Variant, VbComparesNumbersByValueAndTextsByCharacters) {
    using std::partial_ordering;
    // Empty adapts to the other side: it equals 0 against a number and "" against text. Text
    // compares by character, so "2" sorts above "10", and any text sorts above a number, so "0" is
    // greater than 5.0.
    const struct {
        Variant a, b;
        partial_ordering expected;
    } cases[] = {
        {int16_t(1), int32_t(1), partial_ordering::equivalent},
        {uint8_t(1), 1.0, partial_ordering::equivalent},
        {0.5f, 0.5, partial_ordering::equivalent},
        {0.1f, 0.1, partial_ordering::greater}, // the Single widens to 0.100000001490116
        {true, int16_t(-1), partial_ordering::equivalent},
        {Date(2), 2.0, partial_ordering::equivalent},
        {int16_t(2), int16_t(10), partial_ordering::less},
        {"2", "10", partial_ordering::greater},
        {"a", "A", partial_ordering::greater},
        {"a", std::string("a"), partial_ordering::equivalent},
        {int16_t(1), "1", partial_ordering::less}, // a number sorts below any text
        {"0", 5.0, partial_ordering::greater},
        {Variant(), int16_t(0), partial_ordering::equivalent},
        {Variant(), "", partial_ordering::equivalent},
        {Variant(), "0", partial_ordering::less},
        {Variant(), Variant(), partial_ordering::equivalent},
        {Variant::null(), Variant::null(), partial_ordering::unordered},
        {Variant::null(), int16_t(0), partial_ordering::unordered},
        {std::nan(""), std::nan(""), partial_ordering::unordered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(typeName(c.a.type())) + " with " + typeName(c.b.type()));
        EXPECT_TRUE(vbCompare(c.a, c.b) == c.expected);
        // Equality must follow from the ordering, so unordered pairs count as unequal: Null does
        // not equal Null, nor NaN itself.
        EXPECT_EQ(vbEquals(c.a, c.b), c.expected == partial_ordering::equivalent);
    }
    // Arrays, bytes and objects have no VB comparison; even an object compared with itself raises
    // an error.
    EXPECT_COM_ERROR(vbEquals(std::vector<Variant>{}, std::vector<Variant>{}), err::TypeMismatch);
    EXPECT_COM_ERROR(vbEquals(std::vector<uint8_t>{1}, std::vector<uint8_t>{1}), err::TypeMismatch);
    const Variant thing(std::make_shared<Thing>());
    EXPECT_COM_ERROR(vbEquals(thing, thing), err::TypeMismatch);
}

// Puts a value into a Variant and takes it back as the same C++ type; a failure names the type it
// was held as.
template <class T>
void expectRoundTrip(T value) {
    const Variant held(value);
    EXPECT_TRUE(to<T>(held) == value) << typeName(held.type());
}

TEST(Variant, TypedConversionTakesEachTypeBackAndConvertsAsVb) {
    expectRoundTrip(true);
    expectRoundTrip(uint8_t(200));
    expectRoundTrip(int16_t(-2));
    expectRoundTrip(int32_t(70000));
    expectRoundTrip(0.1f);
    expectRoundTrip(0.1);
    expectRoundTrip(Date(2.5));
    expectRoundTrip(std::string("text"));
    // Asking for a Variant hands the value on with its type unchanged, here still a Byte.
    EXPECT_TRUE(sameTypeAndValue(to<Variant>(Variant(uint8_t(3))), Variant(uint8_t(3))));

    // Halves round to the even neighbour: 7.5 goes up to 8, but 2.5 goes down to 2.
    EXPECT_EQ(to<uint8_t>(Variant("7.5")), 8);
    EXPECT_EQ(to<int16_t>(Variant(2.5f)), 2);
    // 16777217 is 2^24 + 1, one more than a Single can hold exactly, so it rounds to the even
    // neighbour 16777216.
    EXPECT_EQ(to<float>(Variant(int32_t(16777217))), 16777216.0f);
    // The text is made with Single precision; widening to Double first would show the extra digits
    // of 0.100000001490116.
    EXPECT_EQ(to<std::string>(Variant(0.1f)), "0.1");
    EXPECT_TRUE(to<bool>(Variant(uint8_t(1))));
    // True converts to -1, which lies below the Byte range of 0 to 255.
    EXPECT_COM_ERROR(to<uint8_t>(Variant(true)), err::Overflow);
    EXPECT_COM_ERROR(to<float>(Variant("x")), err::TypeMismatch);
}

} // namespace
