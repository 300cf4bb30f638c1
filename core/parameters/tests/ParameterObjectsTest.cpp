// The parameter manager on its own, and the single data access without its DTM: the objects it
// makes, the read-only mode and the events; without a kernel no online action starts.
#include "core/parameters/ParameterManager.h"
#include "core/parameters/SingleDataAccess.h"

#include "core/device/ParameterListManager.h"
#include "core/hart/DeviceIdentity.h"
#include "core/hart/GenericCommandManager.h"

#include "com/Variant.h"
#include "fdt/ISingleDataAccessResponse.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

struct Responder : fdt::ISingleDataAccessResponse {
    void OnReadResponse(const std::string&, const std::string&) override { ++answers; }
    void OnWriteResponse(const std::string&, const std::string&) override { ++answers; }
    int answers = 0;
};

TEST(ParameterManager, ConstructionPreparesTheOnlineQueuesAndCreatesNoSubObject) {
    const auto manager = std::make_shared<ParameterManager>();
    const auto& lines = testenv::debugger().lines();
    const std::vector<std::string> expected = {
        "Before Setting TIme to 5000: m_TimeOut_Queue.TimeToWait val is 0",
        "After Setting TIme to 5000: m_TimeOut_Queue.TimeToWait val is 5000",
        "PD MemoryCount ParameterManager Initialized : 1",
    };
    auto next = lines.begin();
    for (const auto& line : expected) {
        next = std::find(next, lines.end(), line);
        ASSERT_NE(next, lines.end()) << "missing or out of order: " << line;
    }
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("ParameterListManager --> Initialize"), std::string::npos) << line;
        EXPECT_EQ(line.find("GenericCommandManager --> Initialize"), std::string::npos) << line;
    }
    EXPECT_TRUE(manager->bEnableSilMode);
    EXPECT_EQ(manager->LockCount(), 0);
}

TEST(ParameterManager, StartsNoOnlineActionWithoutAKernel) {
    ParameterManager manager;
    EXPECT_FALSE(manager.Upload("FDT", "1"));
    EXPECT_FALSE(manager.Download("FDT", "2"));
    EXPECT_FALSE(manager.CancelOnline("1"));
    EXPECT_EQ(manager.CompareOnline(), "");
    EXPECT_EQ(manager.GetDeviceStatus(), "");
    EXPECT_EQ(manager.GetDocumentation("<FDT/>"), "");
    EXPECT_EQ(manager.Export(), "");
    EXPECT_FALSE(manager.Import("anything"));
    EXPECT_FALSE(manager.InvokeDisconnectIfNeeded()); // no communication to release
    manager.Abort();
    manager.ResetCommandDefinitions();
}

TEST(ParameterManager, CreatesItsListsAndCommandDefinitionsOnFirstUseAndKeepsThem) {
    ParameterManager manager;
    const auto offline = manager.ParameterListManager();
    ASSERT_TRUE(offline);
    EXPECT_EQ(manager.ParameterListManager(), offline);
    const auto online = manager.OnlineParameterListManager();
    ASSERT_TRUE(online);
    EXPECT_NE(online, offline);
    EXPECT_EQ(manager.OnlineParameterListManager(), online);
    // Without a DTM object the definitions cannot start; the object is kept all the same.
    const auto definitions = manager.GenericCommandManager();
    ASSERT_TRUE(definitions);
    EXPECT_EQ(manager.GenericCommandManager(), definitions);
}

TEST(ParameterManager, ReadsTheSilModeFromTheDataSetAtEveryGet) {
    ParameterManager manager;
    manager.IsSILMode(true);
    EXPECT_FALSE(manager.IsSILMode()) << "no HART_READ_ONLY_MODE variable reads as 0";
    manager.ParameterListManager()->SetValueByName("HART_READ_ONLY_MODE", com::Variant(1), fdt::fdt_byte);
    EXPECT_TRUE(manager.IsSILMode());
    manager.IsSILMode(false);
    EXPECT_TRUE(manager.IsSILMode());
}

TEST(ParameterManager, SupportsHart6OnlyForRevision6) {
    for (const auto& [revision, supported] : std::vector<std::pair<int16_t, bool>>{{5, false}, {6, true}, {7, false}}) {
        ParameterManager manager;
        manager.ParameterListManager()->SetValueByName("UNIV_CMD_REV", com::Variant(revision), fdt::fdt_byte);
        EXPECT_EQ(manager.HART6Support(), supported) << revision;
    }
}

TEST(ParameterManager, PassesTheChangesOfItsDataSetOnToThePages) {
    ParameterManager manager;
    std::vector<std::string> documents;
    const auto connection = manager.ParameterChanged.connect([&](std::string& document) { documents.push_back(document); });
    manager.ParameterListManager()->SetValueByName("TAG", com::Variant("PT-100"), fdt::fdt_packedAscii);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_NE(documents.front().find("nodeId=\"CHANGED\""), std::string::npos) << documents.front();
    EXPECT_NE(documents.front().find("PT-100"), std::string::npos) << documents.front();
    manager.OnlineParameterListManager()->SetValueByName("TAG", com::Variant("other"), fdt::fdt_packedAscii);
    EXPECT_EQ(documents.size(), 1u) << "the online list is not the data set";
}

TEST(ParameterManager, ADeviceOfAnotherTypeMarksTheConnectionAsWrong) {
    ParameterManager manager;
    EXPECT_FALSE(manager.wrongDevice());
    manager.PutDeviceIDsInSDA({56, 78, {1, 2, 3}});
    EXPECT_TRUE(manager.wrongDevice());
}

TEST(SingleDataAccess, WithoutItsDtmListsNoItemAndAcceptsNoRequest) {
    SingleDataAccess access;
    auto responder = std::make_shared<Responder>();
    access.Initialize(nullptr, responder);
    EXPECT_EQ(access.responder(), responder);
    EXPECT_EQ(access.GetItemInfoList(), "");
    EXPECT_FALSE(access.ReadRequest("1", "app", "<ItemList/>"));
    EXPECT_FALSE(access.WriteRequest("2", "app", "<ItemList/>"));
    EXPECT_EQ(responder->answers, 0);
    EXPECT_EQ(responder.use_count(), 1) << "the frame's receiver is never kept alive by the DTM";
    access.Release();
    EXPECT_EQ(access.responder(), nullptr);
}

} // namespace
} // namespace PandevDtm
