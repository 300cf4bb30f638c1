#pragma once

#include "com/Date.h"
#include "com/Object.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace com {

enum class VarType { Empty, Null, Boolean, Byte, Int16, Int32, Single, Double, Date, String, Bytes, Array, Object };

// A value of one of the automation types. Conversions follow the VB rules and raise
// com::Error 13 (type mismatch), 6 (overflow) or 94 (invalid use of Null).
class Variant {
public:
    using VarType = com::VarType;

    Variant() = default;
    Variant(bool v) : value_(v) {}
    Variant(uint8_t v) : value_(v) {}
    Variant(int16_t v) : value_(v) {}
    Variant(int32_t v) : value_(v) {}
    // A long must fit a 32-bit integer (raises 6 otherwise).
    Variant(long v);
    Variant(float v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(Date v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(std::vector<uint8_t> v) : value_(std::move(v)) {}
    // A 0-based array of values.
    Variant(std::vector<Variant> v) : value_(std::move(v)) {}
    Variant(std::shared_ptr<Object> v) : value_(std::move(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(std::shared_ptr<T> v) : value_(std::shared_ptr<Object>(std::move(v))) {}
    // An object reference to nothing.
    Variant(std::nullptr_t) : value_(std::shared_ptr<Object>()) {}

    static Variant null();

    VarType type() const { return static_cast<VarType>(value_.index()); }
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isObject() const { return type() == VarType::Object; }
    bool isArray() const { return type() == VarType::Array; }
    // Boolean, Byte, Int16, Int32, Single or Double.
    bool isNumber() const;

    bool toBool() const;
    uint8_t toByte() const;
    int16_t toInt16() const;
    int32_t toInt32() const;
    float toSingle() const;
    double toDouble() const;
    Date toDate() const;
    std::string toString() const;

    // Raise 13 unless the value holds that type.
    const std::vector<uint8_t>& bytes() const;
    const std::vector<Variant>& array() const;
    std::vector<Variant>& array();
    // nullptr when the value is Empty or Nothing; raises 13 for other types.
    std::shared_ptr<Object> object() const;
    template <class T>
    std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // Same type and equal value (Empty equals Empty, Null equals Null, objects by identity, arrays
    // element by element): not VB's "=", which is vbEquals.
    friend bool sameTypeAndValue(const Variant& a, const Variant& b);

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    // Alternatives in VarType order.
    using Storage = std::variant<std::monostate, NullTag, bool, uint8_t, int16_t, int32_t, float, double, Date,
                                 std::string, std::vector<uint8_t>, std::vector<Variant>, std::shared_ptr<Object>>;
    Storage value_;
};

bool sameTypeAndValue(const Variant& a, const Variant& b);

// The VB type name ("Empty", "Byte", "Integer", "Long", "Single", "String", ...).
const char* typeName(VarType type);

// VB's comparison of two values ("=", "<", ">"): numbers, Booleans and dates by value, texts by
// their characters (binary compare), Empty as 0 beside a number and as "" beside a text, a
// number below a text. With Null the answer is unordered (VB answers Null, which If takes as
// False). Arrays, byte arrays and objects raise 13.
std::partial_ordering vbCompare(const Variant& a, const Variant& b);
bool vbEquals(const Variant& a, const Variant& b);

// A value converted as VB converts it to the type of a variable of T (CBool, CByte, CInt, CLng,
// CSng, CDbl, CDate, CStr; a Variant takes the value as it is). The other way, a Variant is
// built from any of these types.
template <class T>
T to(const Variant& value) = delete;
template <> inline bool to<bool>(const Variant& value) { return value.toBool(); }
template <> inline uint8_t to<uint8_t>(const Variant& value) { return value.toByte(); }
template <> inline int16_t to<int16_t>(const Variant& value) { return value.toInt16(); }
template <> inline int32_t to<int32_t>(const Variant& value) { return value.toInt32(); }
template <> inline float to<float>(const Variant& value) { return value.toSingle(); }
template <> inline double to<double>(const Variant& value) { return value.toDouble(); }
template <> inline Date to<Date>(const Variant& value) { return value.toDate(); }
template <> inline std::string to<std::string>(const Variant& value) { return value.toString(); }
template <> inline Variant to<Variant>(const Variant& value) { return value; }

} // namespace com
