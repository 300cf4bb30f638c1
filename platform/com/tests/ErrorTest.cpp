#include "com/Error.h"

#include <gtest/gtest.h>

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
    for (const auto& c : cases)
        EXPECT_STREQ(Error(c.number).what(), c.description);
    const Error own(100, "HARTComm", "HARTComm.Connect: Transaction failed");
    EXPECT_EQ(own.number(), 100);
    EXPECT_EQ(own.source(), "HARTComm");
    EXPECT_EQ(own.description(), "HARTComm.Connect: Transaction failed");
}

TEST(Error, ResumeNextSwallowsOneFailingStep) {
    int steps = 0;
    EXPECT_FALSE(resumeNext([&] {
        ++steps;
        com::raise(err::ObjectNotSet, "Main");
    }));
    EXPECT_FALSE(resumeNext([] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(resumeNext([&] { ++steps; }));
    EXPECT_EQ(steps, 2);
    try {
        com::raise(457);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::DuplicateKey);
    }
}

} // namespace
