// The parameter manager and the single data access as they stand: no data set, no online action
// and no data-access client possible.
#include "core/parameters/ParameterManager.h"
#include "core/parameters/SingleDataAccess.h"

#include "core/device/ParameterListManager.h"
#include "core/hart/DeviceIdentity.h"
#include "core/hart/GenericCommandManager.h"

#include "PandevComm/HARTComm.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/ISingleDataAccessResponse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

// A communication kernel of another protocol.
struct OtherProtocol : PandevComm::HARTComm {
    std::string SupportedProtocol() override { return "00000000-0000-0000-0000-000000000000"; }
};

struct Responder : fdt::ISingleDataAccessResponse {
    void OnReadResponse(const std::string&, const std::string&) override { ++answers; }
    void OnWriteResponse(const std::string&, const std::string&) override { ++answers; }
    int answers = 0;
};

TEST(ParameterManager, KeepsTheHartCommunicationOfTheKernels) {
    ParameterManager manager;
    auto other = std::make_shared<OtherProtocol>();
    auto hart = std::make_shared<PandevComm::HARTComm>();
    manager.InitParameter("TAG", {}, {other, hart}, nullptr, nullptr);
    EXPECT_EQ(manager.systemTag(), "TAG");
    EXPECT_EQ(manager.communication(), hart);

    manager.InitParameter("TAG", {}, {other}, nullptr, nullptr);
    EXPECT_EQ(manager.communication(), nullptr);
}

TEST(ParameterManager, HasNoDataSetAndStartsNoOnlineAction) {
    ParameterManager manager;
    EXPECT_EQ(manager.deviceType(), nullptr);
    auto type = std::make_shared<fdt::DtmDeviceType>();
    manager.deviceType(type);
    EXPECT_EQ(manager.deviceType(), type);

    EXPECT_EQ(manager.GetPersistentParameters(), "");
    EXPECT_NE(manager.GetErrorMessage(), ""); // the kernel reports why nothing can be saved
    EXPECT_FALSE(manager.SetPersistentParameters("<data/>"));
    EXPECT_EQ(manager.GetParameters("TAG", ""), "");
    EXPECT_FALSE(manager.SetParameters("TAG", "", "<FDT/>"));
    EXPECT_FALSE(manager.SetChangedParameters("TAG", "", "<FDT/>"));
    EXPECT_EQ(manager.GetChangedParameters(), "");
    EXPECT_FALSE(manager.Verify());
    EXPECT_FALSE(manager.Compare("<FDT/>"));
    EXPECT_EQ(manager.GetChannels(), nullptr);
    EXPECT_EQ(manager.GetBusMasterConfiguration(), "");
    EXPECT_EQ(manager.GetDocumentation("<FDT/>"), "");
    EXPECT_FALSE(manager.SetDeviceType("<FDT/>"));
    EXPECT_EQ(manager.Export(), "");
    EXPECT_FALSE(manager.Import("anything"));

    EXPECT_FALSE(manager.Upload("FDT", "1"));
    EXPECT_FALSE(manager.Download("FDT", "2"));
    EXPECT_FALSE(manager.CancelOnline("1"));
    EXPECT_EQ(manager.CompareOnline(), "");
    EXPECT_EQ(manager.GetDeviceStatus(), "");
    EXPECT_TRUE(manager.InvokeDisconnectIfNeeded()); // nothing to disconnect
    manager.Abort();
    manager.ResetCommandDefinitions();
    EXPECT_FALSE(manager.bIsBDMParam);

    EXPECT_EQ(manager.Connect({}), "");
    EXPECT_FALSE(manager.ReadParameter("ref", "1", "<Information/>"));
    EXPECT_FALSE(manager.WriteParameter("ref", "1", "<Access/>"));
    EXPECT_FALSE(manager.ExecuteFunction("ref", "1", "<Values/>"));
    EXPECT_EQ(manager.AccessInformation("ref"), "");
    EXPECT_EQ(manager.AccessExtendedInformation("ref", 0, 0), "");
    manager.Abort("ref");
    manager.Disconnect("ref");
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

TEST(ParameterManager, StandsForTheGenericDeviceTypeWithoutAnIdentityOfItsOwn) {
    struct Case {
        const char* name;
        std::shared_ptr<fdt::DtmDeviceType> type;
        bool generic;
    };
    auto type = [](std::string name, int32_t manufacturer, int32_t deviceType) {
        auto t = std::make_shared<fdt::DtmDeviceType>();
        t->setName(std::move(name));
        t->setManufacturerId(manufacturer);
        t->setDeviceTypeId(deviceType);
        return t;
    };
    const Case cases[] = {
        {"no device type", nullptr, true},
        {"the generic name", type("DefaultHARTDevice", 38, 201), true},
        {"ids 0 and 0", type("PT 200", 0, 0), true},
        {"only the manufacturer 0", type("PT 200", 0, 201), false},
        {"a device type of its own", type("PT 200", 38, 201), false},
    };
    for (const auto& c : cases) {
        ParameterManager manager;
        manager.deviceType(c.type);
        EXPECT_EQ(manager.Generic(), c.generic) << c.name;
    }
}

TEST(ParameterManager, ADeviceOfAnotherTypeMarksTheConnectionAsWrong) {
    ParameterManager manager;
    EXPECT_FALSE(manager.wrongDevice());
    manager.PutDeviceIDsInSDA({56, 78, {1, 2, 3}});
    EXPECT_TRUE(manager.wrongDevice());
}

TEST(SingleDataAccess, ListsNoItemAndAcceptsNoRequest) {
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
