/*
 * Builds numbered errors and turns file-system failures into them. A failure's error_code is
 * mapped to a number by a small table, then raised with a text that ends in the path. Descriptions
 * come from the standard list by number, except where the system's own message says more.
 */
#include "com/Error.h"

#include <utility>

namespace com {

std::string Error::standardDescription(long number) {
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 94: return "Invalid use of Null";
    case 340: return "Control array element doesn't exist";
    case 343: return "Object not an array";
    case 360: return "Object already loaded";
    case 380: return "Invalid property value";
    case 424: return "Object required";
    case 429: return "ActiveX component can't create object";
    case 438: return "Object doesn't support this property or method";
    case 440: return "Automation error";
    case 450: return "Wrong number of arguments or invalid property assignment";
    case 457: return "This key is already associated with an element of this collection";
    case 481: return "Invalid picture";
    case 727: return "There is already a control with this name";
    case 730: return "Control not found";
    case err::NotImplemented: return "Not implemented";
    default: return "Application-defined or object-defined error";
    }
}

Error::Error(long number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
    // Tests the member, because the parameter has already been moved from. An Error therefore has
    // a text even when the caller gave just a number.
    if (description_.empty())
        description_ = standardDescription(number);
}

void raise(long number, std::string source, std::string description) {
    throw Error(number, std::move(source), std::move(description));
}

void raise(int number, std::string source, std::string description) {
    throw Error(number, std::move(source), std::move(description));
}

namespace {

// Pairs a portable error condition with the number it raises.
struct FileErrorRow {
    std::errc condition;
    long number;
};

// Every file-system failure with a number of its own; any other is 75.
constexpr FileErrorRow kFileErrors[] = {
    {std::errc::no_such_file_or_directory, err::PathNotFound},
    {std::errc::not_a_directory, err::PathNotFound},
    {std::errc::permission_denied, err::PermissionDenied},
    {std::errc::operation_not_permitted, err::PermissionDenied},
    {std::errc::read_only_file_system, err::PermissionDenied},
    {std::errc::file_exists, err::FileAlreadyExists},
};

} // namespace

// A missing file and a missing folder arrive as the same condition, so both give 76, not 53; a
// caller that knows it is the file can raise 53 by number.
long fileErrorNumber(const std::error_code& failure) {
    for (const FileErrorRow& row : kFileErrors) {
        // Comparing with std::errc matches by meaning, so a platform's own code is recognised when
        // its category maps it to that condition.
        if (failure == row.condition)
            return row.number;
    }
    // An error_code that holds no error would also end here, so callers should test for failure
    // first.
    return err::PathFileAccessError;
}

void raiseFileError(const std::error_code& failure, std::string source, const std::string& path) {
    // 75 covers many different causes, so its text must come from the system: a full disk gives 75
    // with the system's message, then ": " and the path. A read-only file system keeps number 70
    // and changes just the wording.
    const long number = fileErrorNumber(failure);
    // A read-only file system is denied as a protected file is, in its own words: "Permission
    // denied" would send the user looking at the file's permissions.
    if (number == err::PathFileAccessError || failure == std::errc::read_only_file_system)
        raise(number, std::move(source), failure.message() + ": " + path);
    // The remaining numbers have a standard text that fits, such as "Path not found: " followed by
    // the path. The long argument selects the overload below.
    raiseFileError(number, std::move(source), path);
}

void raiseFileError(long number, std::string source, const std::string& path) {
    // The path goes into the description, and source stays as the caller gave it. A number without
    // a standard text gets the general application-defined wording before the path.
    raise(number, std::move(source), Error::standardDescription(number) + ": " + path);
}

} // namespace com
