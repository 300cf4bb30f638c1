#include "PandevComm/HARTComm.h"
#include "PandevComm/Registration.h"

#include "com/ClassRegistry.h"
#include "fdt/IFdtCommunication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PandevComm {
namespace {

// A parent channel that records what reaches it.
struct Channel : fdt::IFdtCommunication {
    bool ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents>, const std::string&, const std::string&,
                        const std::string&) override {
        ++requests;
        return true;
    }
    bool DisconnectRequest(const std::string&, const std::string&) override { return ++requests, true; }
    bool TransactionRequest(const std::string&, const std::string&) override { return ++requests, true; }
    bool AbortRequest(const std::string&) override { return ++requests, true; }
    int requests = 0;
};

TEST(HARTComm, TraceOptionsKeepTheFlagAndMarkEveryDotOfTheFileNameButNotOfItsFolders) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Logs\\trace.txt", "C:\\Logs\\tracecomm.txt"},
        {"C:\\Data.Dir\\trace.txt", "C:\\Data.Dir\\tracecomm.txt"},
        {"/home/user/.cache/pandev/trace.v2.txt", "/home/user/.cache/pandev/tracecomm.v2comm.txt"},
        {"trace.txt", "tracecomm.txt"},
        {"C:\\Logs.d\\trace", "C:\\Logs.d\\trace"},
        {"", ""},
    };
    for (const auto& [file, expected] : cases) {
        HARTComm comm;
        comm.TraceOptions(true, file);
        EXPECT_TRUE(comm.traceEnabled());
        EXPECT_EQ(comm.traceFile(), expected);
        comm.TraceOptions(false, file);
        EXPECT_FALSE(comm.traceEnabled());
    }
}

// The communication object does not talk to the device yet: it follows the kernel's life
// cycle and names its protocol, and refuses every request without reaching the channel.
TEST(HARTComm, FollowsTheLifeCycleButSendsNoRequest) {
    auto comm = std::make_shared<HARTComm>();
    auto channel = std::make_shared<Channel>();
    EXPECT_EQ(comm->SupportedProtocol(), "036D1498-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(comm->State(), HARTComm::dtmNoCommunication);

    comm->Initialize("TAG-1", nullptr, nullptr, {});
    EXPECT_EQ(comm->systemTag(), "TAG-1");
    comm->InitializeCommunication(channel, {});
    EXPECT_EQ(comm->State(), HARTComm::dtmCommunicationSet);
    EXPECT_EQ(channel.use_count(), 1) << "the frame's channel is never kept alive by the DTM";

    EXPECT_FALSE(comm->Connect({}, {}, "1", HARTComm::HartProtocolId, "<connect/>"));
    EXPECT_FALSE(comm->Transaction("ref", {}, "2", "<frame/>"));
    EXPECT_FALSE(comm->Disconnect("ref", {}, "3"));
    comm->Abort();
    comm->OnConnectResponse("1", "<answer/>");
    comm->OnTransactionResponse("2", "<answer/>");
    comm->OnDisconnectResponse("3", "<answer/>");
    comm->OnAbort("ref");
    EXPECT_EQ(channel->requests, 0);
    EXPECT_FALSE(comm->HasPendingRequests());
    bool valid = true;
    comm->OnVerifyConnection(valid);
    EXPECT_FALSE(valid);

    EXPECT_TRUE(comm->PrepareToRelease());
    EXPECT_TRUE(comm->Release());
    EXPECT_EQ(comm->State(), HARTComm::dtmNoCommunication);

    // A channel the frame let go of counts as no communication.
    comm->InitializeCommunication(channel, {});
    channel.reset();
    EXPECT_EQ(comm->State(), HARTComm::dtmNoCommunication);
}

TEST(HARTComm, IsCreatedByProgIdAndClassId) {
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<plinth::Communication>(HARTComm::ProgId));
    EXPECT_TRUE(registry.createAs<HARTComm>("{49452e72-2ff1-45bc-a45d-723f10e3c482}"));
}

} // namespace
} // namespace PandevComm
