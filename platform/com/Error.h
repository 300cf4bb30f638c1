#pragma once

#include <exception>
#include <functional>
#include <string>

namespace com {

// The run-time error numbers that callers test for.
namespace err {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long InvalidUseOfNull = 94;
constexpr long ObjectNotSet = 91;
constexpr long CannotCreateObject = 429;
constexpr long MemberNotSupported = 438;
constexpr long WrongArgumentCount = 450;
constexpr long DuplicateKey = 457;
// E_NOTIMPL (&H80004001) as a 32-bit Long holds it.
constexpr long NotImplemented = -2147467263L;
} // namespace err

// A numbered run-time error with its source and description.
class Error : public std::exception {
public:
    // An empty description is filled with the standard English text of the number.
    explicit Error(long number, std::string source = {}, std::string description = {});

    long number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // The standard English description of a number ("Application-defined or object-defined
    // error" for numbers without one).
    static std::string standardDescription(long number);

private:
    long number_;
    std::string source_;
    std::string description_;
};

[[noreturn]] void raise(long number, std::string source = {}, std::string description = {});
// Call it as com::raise: unqualified, an int argument would otherwise reach the C library's
// raise(int) through a using-directive; this overload makes that call ambiguous instead.
[[noreturn]] void raise(int number, std::string source = {}, std::string description = {});

// Runs one step and swallows its error ("skip the failing step and go on"); false when it failed.
bool resumeNext(const std::function<void()>& step);

} // namespace com
