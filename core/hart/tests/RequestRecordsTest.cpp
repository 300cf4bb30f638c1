// The request records: one HART request of an online action, and a deferred call by name.
#include "core/hart/MethodEntry.h"
#include "core/hart/OnlineRequestEntry.h"

#include "com/Dispatchable.h"
#include "com/Error.h"
#include "com/InstanceCount.h"
#include "os/Debugger.h"
#include "testenv/TestEnvironment.h"
#include "plinth/IBaseCommunicationCallback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

// A parameter manager's entry point as a deferred call reaches it.
class Target : public com::Object, public com::Dispatchable {
public:
    std::vector<com::Variant> received;

protected:
    const com::DispatchTable& dispatchTable() const override {
        static const com::DispatchTableFor<Target> table = [] {
            com::DispatchTableFor<Target> t;
            t.method("BuildUploadCommands", [](Target& self, std::vector<com::Variant>& args) {
                self.received = args;
                return com::Variant();
            });
            t.property("Generic", [](Target&) { return com::Variant(true); });
            return t;
        }();
        return table;
    }
};

TEST(OnlineRequestEntry, StartsEmptyAndRecognisesTheLateBindingTextOnlyExactly) {
    OnlineRequestEntry entry;
    EXPECT_EQ(entry.invokeId(), "");
    EXPECT_EQ(entry.communicationReference(), "");
    EXPECT_EQ(entry.requestDocument(), "");
    EXPECT_EQ(entry.response(), nullptr);
    EXPECT_EQ(entry.callback(), nullptr);
    EXPECT_FALSE(entry.generateErrorMessage());
    EXPECT_EQ(entry.progress(), 0);
    EXPECT_FALSE(entry.cyclic());
    EXPECT_EQ(entry.confirmationId(), 0);
    EXPECT_EQ(entry.entryPoint(), 0);
    EXPECT_EQ(entry.parameterList(), nullptr);
    EXPECT_EQ(entry.commandNumber(), 0);
    EXPECT_EQ(entry.commandExtension(), "");
    EXPECT_FALSE(entry.isLateBound());

    struct Case {
        const char* document;
        bool lateBound;
    };
    const Case cases[] = {
        {"<LateB\xC3\xADnding>", true},
        {"<LateBinding>", false},
        {"<lateb\xC3\xADnding>", false},
        {"<LateB\xC3\xADnding> ", false},
    };
    for (const auto& c : cases) {
        entry.requestDocument(c.document);
        EXPECT_EQ(entry.isLateBound(), c.lateBound) << c.document;
    }
}

struct Receiver : plinth::IBaseCommunicationCallback {
    void OnConnectResponse(const std::string&, const std::string&) override {}
    void OnDisconnectResponse(const std::string&, const std::string&) override {}
    void OnTransactionResponse(const std::string&, const std::string&) override {}
    void OnAbort(const std::string&) override {}
};

TEST(OnlineRequestEntry, CountsItsInstancesAndHoldsItsReceiverWeakly) {
    const auto& debugger = testenv::debugger();
    const long before = com::InstanceCount::of("OnlineRequestEntry");
    {
        OnlineRequestEntry entry;
        EXPECT_TRUE(debugger.contains("PD MemoryCount OnlineRequestEntry Initialized : " + std::to_string(before + 1)));
        auto receiver = std::make_shared<Receiver>();
        entry.callback(receiver);
        EXPECT_EQ(entry.callback(), receiver);
        receiver.reset();
        EXPECT_EQ(entry.callback(), nullptr) << "a request never keeps its receiver alive";
    }
    EXPECT_TRUE(debugger.contains("PD MemoryCount OnlineRequestEntry Terminated : " + std::to_string(before)));
}

TEST(MethodEntry, ArgumentsPassAnObjectOnAndCopyAnyOtherValue) {
    MethodEntry entry;
    EXPECT_EQ(entry.FunctionName(), "");
    EXPECT_TRUE(entry.Arguments().isEmpty());
    EXPECT_EQ(entry.ObjectToCall(), nullptr);

    auto object = std::make_shared<Target>();
    entry.Arguments(com::Variant(std::shared_ptr<com::Object>(object)));
    EXPECT_EQ(entry.Arguments().object(), object);

    com::Variant array(std::vector<com::Variant>{com::Variant("client"), com::Variant("17")});
    entry.Arguments(array);
    array.array()[1] = com::Variant("18");
    auto copy = entry.Arguments();
    EXPECT_EQ(copy.array()[1].toString(), "17");
    copy.array()[0] = com::Variant("other");
    EXPECT_EQ(entry.Arguments().array()[0].toString(), "client");
}

TEST(MethodEntry, RunsTheMethodByNameWithTheArgumentsAsItsOnlyArgument) {
    auto target = std::make_shared<Target>();
    MethodEntry entry;
    entry.ObjectToCall(target);
    entry.FunctionName("buildUPLOADcommands");
    entry.Arguments(com::Variant("<Variables/>"));
    entry.Run();
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received.front().toString(), "<Variables/>");

    struct Case {
        const char* name;
        long error;
    };
    const Case cases[] = {{"Generic", com::err::WrongArgumentCount}, {"NoSuchStep", com::err::MemberNotSupported}};
    for (const auto& c : cases) {
        entry.FunctionName(c.name);
        const auto error = com::trap([&] { entry.Run(); });
        ASSERT_TRUE(error) << c.name << " ran";
        EXPECT_EQ(error->number(), c.error) << c.name;
    }
}

TEST(MethodEntry, ADiscardedStepKeepsNoObjectAlive) {
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> watched = target;
    auto entry = std::make_shared<MethodEntry>();
    entry->ObjectToCall(std::move(target));
    entry.reset();
    EXPECT_TRUE(watched.expired());

    // A step kept by the object it calls does not keep that object alive.
    auto keeper = std::make_shared<Target>();
    std::weak_ptr<Target> kept = keeper;
    auto step = std::make_shared<MethodEntry>();
    step->ObjectToCall(keeper);
    keeper.reset();
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(step->ObjectToCall(), nullptr);
    const auto gone = com::trap([&] { step->Run(); });
    ASSERT_TRUE(gone) << "the object is gone";
    EXPECT_EQ(gone->number(), com::err::ObjectNotSet);

    MethodEntry empty;
    const auto error = com::trap([&] { empty.Run(); });
    ASSERT_TRUE(error) << "no object to call";
    EXPECT_EQ(error->number(), com::err::ObjectNotSet);
}

} // namespace
} // namespace PandevDtm
