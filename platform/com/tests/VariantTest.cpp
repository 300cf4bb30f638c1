#include "com/Variant.h"
#include "com/Object.h"

#include "ErrorCheck.h"

using namespace com;

namespace {

struct Thing : Object {
    int id = 3;
};

TEST(Variant, HoldsEachType) {
    const struct {
        Variant value;
        VarType type;
    } cases[] = {
        {Variant(), VarType::Empty},
        {Variant::null(), VarType::Null},
        {true, VarType::Boolean},
        {int16_t(1), VarType::Int16},
        {int32_t(1), VarType::Int32},
        {1L, VarType::Int32},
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
    EXPECT_COM_ERROR(Variant(5000000000L), err::Overflow);
}

TEST(Variant, AccessorsCheckTheType) {
    const Variant thing(std::make_shared<Thing>());
    EXPECT_EQ(thing.objectAs<Thing>()->id, 3);
    EXPECT_EQ(Variant(nullptr).object(), nullptr);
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
    EXPECT_EQ(static_cast<long>(Variant(std::vector<Variant>{}).array().size()) - 1, -1);
    EXPECT_EQ(Variant(std::vector<uint8_t>{1, 2}).bytes().size(), 2u);
}

TEST(Variant, EqualityNeedsTheSameType) {
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
    EXPECT_NE(Variant("a"), Variant("A"));
    EXPECT_NE(Variant(int16_t(1)), Variant(int32_t(1)));
    EXPECT_EQ(Variant(), Variant());
    EXPECT_EQ(Variant::null(), Variant::null());
    EXPECT_NE(Variant(), Variant::null());
    auto t = std::make_shared<Thing>();
    EXPECT_EQ(Variant(t), Variant(t));
    EXPECT_NE(Variant(t), Variant(std::make_shared<Thing>()));
    EXPECT_EQ(Variant(std::vector<Variant>{1, "x"}), Variant(std::vector<Variant>{1, "x"}));
}

} // namespace
