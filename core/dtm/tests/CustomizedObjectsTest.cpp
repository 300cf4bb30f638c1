// The device types as they stand: no device type.
#include "core/dtm/TypeManager.h"

#include <gtest/gtest.h>

namespace PandevDtm {
namespace {

TEST(TypeManager, KnowsNoDeviceType) {
    TypeManager types;
    types.InitTypes("TAG", {}, nullptr);
    EXPECT_EQ(types.systemTag(), "TAG");
    EXPECT_EQ(types.GetInformation(), "");
    EXPECT_EQ(types.GetErrorMessage(), "");
    EXPECT_EQ(types.MainDtm(), nullptr);
}

} // namespace
} // namespace PandevDtm
