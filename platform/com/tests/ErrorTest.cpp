/*
 * Checks com::Error and the helpers that raise or catch it. raise() throws an Error, trap() hands
 * it back as a value and resumeNext() reduces it to false; both let other exceptions pass on to
 * the caller. required() raises for an empty pointer, and the file helpers translate an error code
 * into a number and a text that ends in the path.
 */
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace com;

namespace {

TEST(Error, CarriesNumberSourceAndStandardDescription) {
    const struct {
        long number;
        const char* description;
    } cases[] = {
        {err::InvalidProcedureCall, "Invalid procedure call or argument"},
        {err::Overflow, "Overflow"},
        {err::SubscriptOutOfRange, "Subscript out of range"},
        {err::TypeMismatch, "Type mismatch"},
        {err::ObjectNotSet, "Object variable or With block variable not set"},
        {err::CannotCreateObject, "ActiveX component can't create object"},
        {err::MemberNotSupported, "Object doesn't support this property or method"},
        {err::DuplicateKey, "This key is already associated with an element of this collection"},
        {err::NotImplemented, "Not implemented"},
        {1904, "Application-defined or object-defined error"},
    };
    // A number without a standard text, here 1904, falls back to the general description.
    for (const auto& c : cases)
        EXPECT_STREQ(Error(c.number).what(), c.description);
    const Error own(100, "HARTComm", "HARTComm.Connect: Transaction failed");
    EXPECT_EQ(own.number(), 100);
    EXPECT_EQ(own.source(), "HARTComm");
    EXPECT_EQ(own.description(), "HARTComm.Connect: Transaction failed");
}

TEST(Error, TrapHandsBackTheRaisedErrorOnly) {
    const auto trapped = trap([] { com::raise(457, "Collection"); });
    // ASSERT leaves the test on an empty result, before the lines below dereference it.
    ASSERT_TRUE(trapped);
    EXPECT_EQ(trapped->number(), err::DuplicateKey);
    EXPECT_EQ(trapped->source(), "Collection");
    EXPECT_EQ(trapped->description(), "This key is already associated with an element of this collection");
    EXPECT_FALSE(trap([] {}));
    // Any other exception is a fault, not a run-time error: it goes on to the caller.
    EXPECT_THROW(trap([] { throw std::out_of_range("x"); }), std::out_of_range);
}

TEST(Error, ResumeNextSkipsOneFailingStep) {
    int steps = 0;
    // The failing step is cut short, not undone: the count made before the raise stays, which is
    // why steps ends at 2.
    EXPECT_FALSE(resumeNext([&] {
        ++steps;
        com::raise(err::ObjectNotSet, "Main");
    }));
    EXPECT_TRUE(resumeNext([&] { ++steps; }));
    EXPECT_EQ(steps, 2);
    EXPECT_THROW(resumeNext([] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(Error, RequiredHandsBackTheObjectAndRaises91ForNothing) {
    auto object = std::make_shared<int>(7);
    EXPECT_EQ(required(object, "Main", "No number"), object);
    const auto trapped = trap([] { required(std::shared_ptr<int>(), "Main", "No number"); });
    ASSERT_TRUE(trapped);
    EXPECT_EQ(trapped->number(), err::ObjectNotSet);
    EXPECT_EQ(trapped->source(), "Main");
    EXPECT_EQ(trapped->description(), "No number");
}

TEST(Error, FileSystemFailuresRaiseTheNumbersOfTheFileSystemObject) {
    // Conditions can share a number and still differ in text: a read-only file system is 70 like a
    // denied permission but keeps its own wording, while not_a_directory is reported as a path not
    // found.
    const struct {
        std::errc failure;
        long number;
        const char* description;
    } cases[] = {
        {std::errc::no_such_file_or_directory, 76, "Path not found: /x/a.xml"},
        {std::errc::not_a_directory, 76, "Path not found: /x/a.xml"},
        {std::errc::permission_denied, 70, "Permission denied: /x/a.xml"},
        {std::errc::operation_not_permitted, 70, "Permission denied: /x/a.xml"},
        {std::errc::read_only_file_system, 70, "Read-only file system: /x/a.xml"},
        {std::errc::file_exists, 58, "File already exists: /x/a.xml"},
        {std::errc::no_space_on_device, 75, "No space left on device: /x/a.xml"},
    };
    for (const auto& c : cases) {
        const auto failure = std::make_error_code(c.failure);
        SCOPED_TRACE(failure.message());
        // The number is checked both on its own and as carried by the raised error, since the two
        // come from separate calls that have to agree.
        EXPECT_EQ(fileErrorNumber(failure), c.number);
        const auto raised = trap([&] { raiseFileError(failure, "Files", "/x/a.xml"); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->number(), c.number);
        EXPECT_EQ(raised->source(), "Files");
        EXPECT_EQ(raised->description(), c.description);
    }
}

} // namespace
