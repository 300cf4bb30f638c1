#include "common/VersionNumbers.h"

#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace controls {
namespace {

struct VersionCase {
    std::string text;
    int16_t major;
    int16_t minor;
};

TEST(VersionNumbersTest, TwoPartsGiveTheirNumbersAnyOtherTextTheDefaults) {
    const std::vector<VersionCase> cases = {
        {"1.0", 1, 0}, {"2.13", 2, 13}, {"3", 1, 0}, {"1.2.3", 1, 0}, {"", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MajorVersionNumber(c.text), c.major);
        EXPECT_EQ(MinorVersionNumber(c.text), c.minor);
    }
}

TEST(VersionNumbersTest, APartThatIsNoNumberGoesToTheCaller) {
    const struct {
        std::string text;
        long error;
    } cases[] = {{"1.x", 13}, {"1.40000", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto error = com::trap([&] { MinorVersionNumber(c.text); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), c.error);
    }
    EXPECT_EQ(MinorVersionNumber("1.x.y"), 0) << "three parts are never converted";
}

} // namespace
} // namespace controls
