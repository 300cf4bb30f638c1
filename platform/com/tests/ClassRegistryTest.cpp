/*
 * Checks that the class registry creates objects by ProgID or class ID, ignoring case and braces,
 * and raises the right error otherwise. The registry is one shared instance, so SetUp registers
 * the widget again before each test, and entries a test adds itself are removed by that test.
 */
#include "com/ClassRegistry.h"

#include "ErrorCheck.h"

using namespace com;

namespace {

struct Widget : Object {};
struct Other : Object {};

constexpr const char* WidgetClassId = "{1B863C5A-87A5-41D2-B238-BB4D4AF84DC9}";

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { registry.add("TestLib.Widget", WidgetClassId, [] { return std::make_shared<Widget>(); }); }
    ClassRegistry& registry = ClassRegistry::instance();
};

TEST_F(ClassRegistryTest, CreatesByProgIdOrClassIdWithoutCase) {
    for (const char* name : {"TestLib.Widget", "testlib.WIDGET", WidgetClassId, "1b863c5a-87a5-41d2-b238-bb4d4af84dc9",
                             "{1b863c5a-87a5-41d2-b238-bb4d4af84dc9}"}) {
        EXPECT_NE(std::dynamic_pointer_cast<Widget>(registry.create(name)), nullptr) << name;
    }
    EXPECT_NE(registry.create("TestLib.Widget"), registry.create("TestLib.Widget")); // a new object each time
    EXPECT_EQ(registry.classIdOf("testlib.widget"), WidgetClassId);
    EXPECT_NE(registry.createAs<Widget>(WidgetClassId), nullptr);
}

TEST_F(ClassRegistryTest, UnknownNamesRaise429) {
    EXPECT_COM_ERROR(registry.create("TestLib.Missing"), err::CannotCreateObject);
    EXPECT_COM_ERROR(registry.create("{00000000-0000-0000-0000-000000000000}"), err::CannotCreateObject);
    // The class is found and created, but the object is no Other: that is a type mismatch, not a
    // failure to create.
    EXPECT_COM_ERROR(registry.createAs<Other>("TestLib.Widget"), err::TypeMismatch);
    // A factory that returns no object counts as a failed creation.
    registry.add("TestLib.Broken", "", [] { return std::shared_ptr<Object>(); });
    EXPECT_COM_ERROR(registry.create("TestLib.Broken"), err::CannotCreateObject);
    registry.remove("TestLib.Broken");
    // Removing by ProgID must drop the class ID as well.
    registry.remove("TestLib.Widget");
    EXPECT_FALSE(registry.contains(WidgetClassId));
    EXPECT_COM_ERROR(registry.create(WidgetClassId), err::CannotCreateObject);
}

} // namespace
