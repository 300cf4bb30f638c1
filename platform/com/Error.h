#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace com {

// The run-time error numbers that callers test for.
namespace err {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long DivisionByZero = 11;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long FileAlreadyExists = 58;
constexpr long PermissionDenied = 70;
constexpr long PathFileAccessError = 75;
constexpr long PathNotFound = 76;
constexpr long InvalidUseOfNull = 94;
constexpr long ObjectNotSet = 91;
constexpr long CannotCreateObject = 429;
constexpr long MemberNotSupported = 438;
constexpr long WrongArgumentCount = 450;
constexpr long DuplicateKey = 457;
constexpr long ControlArrayElementMissing = 340;
constexpr long ObjectNotAnArray = 343;
constexpr long ObjectAlreadyLoaded = 360;
constexpr long InvalidPropertyValue = 380;
constexpr long InvalidPicture = 481;
constexpr long ControlNameInUse = 727;
constexpr long ControlNotFound = 730;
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

// The object itself; nothing raises 91, as a call on nothing would, with the source and the
// description: auto kernel = com::required(main->DtmKernel(), kSource, "The DTM has no kernel");
template <class T>
std::shared_ptr<T> required(std::shared_ptr<T> object, std::string source, std::string description) {
    if (!object)
        raise(err::ObjectNotSet, std::move(source), std::move(description));
    return object;
}

// The object a pointer holds; nothing raises 91 with the source, as a call on nothing would:
// com::objectOf(m_list, kSource).Count().
template <class T>
T& objectOf(const std::shared_ptr<T>& object, std::string_view source) {
    if (!object)
        raise(err::ObjectNotSet, std::string(source));
    return *object;
}

// The number a failed file-system call raises: 76 for a missing file or folder on the path, 70
// for a refused access, 58 for an existing file, 75 for any other failure.
long fileErrorNumber(const std::error_code& failure);
// Raises the failure as the file-system error of its number, naming the path. It is the one place
// where a file-system failure becomes a com::Error.
[[noreturn]] void raiseFileError(const std::error_code& failure, std::string source, const std::string& path);
// Raises a file-system error by its number, naming the path.
[[noreturn]] void raiseFileError(long number, std::string source, const std::string& path);

// The error trap ("On Error"): runs one step and hands back the error it raised, if any; the caller
// then does what its failure handling says:
//     if (auto e = com::trap([&] { step(); })) showError(*e);
// Only com::Error is trapped. Any other exception is a fault in the program and propagates: a
// foreign failure (file system, parser) becomes a com::Error where it arises.
template <class Step>
std::optional<Error> trap(Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Runs one step and skips it when it raises ("skip the failing step and go on"); false when it failed.
template <class Step>
bool resumeNext(Step&& step) {
    return !trap(std::forward<Step>(step));
}

} // namespace com
