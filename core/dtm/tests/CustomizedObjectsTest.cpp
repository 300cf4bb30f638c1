// The function catalogue and the device types as they stand: a catalogue without functions or a
// known user, and no device type.
#include "core/dtm/FunctionManager.h"
#include "core/dtm/TypeManager.h"

#include <gtest/gtest.h>

namespace PandevDtm {
namespace {

TEST(FunctionManager, OffersNoFunctionAndKnowsNoUser) {
    FunctionManager functions;
    EXPECT_FALSE(functions.initialized());
    functions.InitFunctions("TAG", "<FDT/>", nullptr, nullptr);
    EXPECT_TRUE(functions.initialized());
    EXPECT_EQ(functions.systemTag(), "TAG");

    functions.StateChanged();
    for (const char* phase : {"", "<FDT><OperationPhase operationPhase=\"2\"/></FDT>"})
        EXPECT_EQ(functions.GetFunctions(phase), "") << phase;
    for (long id : {101L, 108L, 109L, 150L}) {
        EXPECT_EQ(functions.ActiveXProgIdForId(id), "") << id;
        EXPECT_FALSE(functions.InvokeFunctionRequest("invoke", id)) << id;
    }
    EXPECT_EQ(functions.GetErrorMessage(), "");

    EXPECT_EQ(functions.userLevel(), 0); // observer
    EXPECT_EQ(functions.UserName(), "");
    EXPECT_EQ(functions.TextForUserLevel(3), "");
    EXPECT_EQ(functions.ProjectName(), "");
    EXPECT_EQ(functions.ProjectRelatedPath(), "");
    functions.ResetFunctions();
    EXPECT_EQ(functions.GetFunctions(""), "");
    EXPECT_EQ(functions.MainDtm(), nullptr);
}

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
