// The frame's single data access from end to end: the DTM's own data access chooses the HART
// commands, the parent channel carries them to the simulated device, and the frame gets one
// answer per request with the device's values, or with failures when the data access ends the
// request early.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/dtm/PandevTools.h"
#include "core/parameters/tests/FrameItemLists.h"

#include "support/TestContainer.h"

namespace PandevDtm::test {
namespace {

// Items by id; with a value, each carries that text.
std::string itemsById(const std::vector<std::string>& ids, const std::string& value = {}) {
    std::vector<std::shared_ptr<fdt::Item>> items;
    for (const auto& id : ids) {
        auto item = std::make_shared<fdt::Item>();
        item->setId(id);
        if (!value.empty())
            item->setValue(CreateVariable("X", fdt::fdt_packedAscii, com::Variant(value))->Value()->XML_Variant());
        items.push_back(std::move(item));
    }
    return itemList(items);
}

class SingleDataAccessOnline : public OnlineEngineTest {
protected:
    std::vector<FrameAnswer> answers() const { return frameAnswers(*m_frame); }
    std::string idOf(const std::string& name) { return offline(m_main)->GetIdByName(name); }
    static void expectDefaultError(const fdt::ItemList& items) {
        ASSERT_EQ(items.Count(), 1);
        const auto error = items.Item(1)->CommunicationError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCode(), 7);
        EXPECT_EQ(error->description(), "Internal Error");
        EXPECT_FALSE(items.Item(1)->Value());
    }
};

TEST_F(SingleDataAccessOnline, AReadIsAnsweredWithTheDevicesValue) {
    configure();
    frame::SimulatedHartProfile profile;
    profile.variables.front().value = 42.25f; // the PV
    connectDevice(profile);
    const std::string pv = idOf("PV");
    ASSERT_TRUE(m_main->ReadRequest("r1", "app", itemsById({pv, "NO_SUCH_ITEM"})));
    // The data access keeps its connection afterwards, so the engine does not come to rest.
    EXPECT_TRUE(testenv::loop().waitUntil([&] { return !answers().empty(); }, kWaitMs));

    const auto all = answers();
    ASSERT_EQ(all.size(), 1u) << logText();
    EXPECT_EQ(all.front().kind, "Read response r1");
    const auto& items = *all.front().items;
    ASSERT_EQ(items.Count(), 1) << "an id the DTM does not know is left out";
    const auto& answered = *items.Item(1);
    EXPECT_EQ(answered.id(), pv);
    EXPECT_FALSE(answered.CommunicationError());
    ASSERT_TRUE(answered.Value() && answered.Value()->NumberData());
    EXPECT_FLOAT_EQ(static_cast<float>(answered.Value()->NumberData()->number()), 42.25f);
    EXPECT_EQ(answered.timeStamp(), UtcNow().toIso8601() + "Z");
    EXPECT_FALSE(sentCommands().empty());
}

TEST_F(SingleDataAccessOnline, WithoutTheChannelItemsAreListedButNotRead) {
    m_main = open();
    const std::string text = m_main->GetItemInfoList();
    std::shared_ptr<fdt::ItemListRoot> root;
    ASSERT_TRUE(fdt::ItemListLoader().Read(text, root)) << text;
    ASSERT_TRUE(root->ItemInfoList());
    bool pv = false;
    for (const auto& info : *root->ItemInfoList()) {
        EXPECT_NE(info->name(), "TAG") << "not open to OPC";
        EXPECT_EQ(info->elementCount(), 1);
        pv = pv || info->name() == "PV";
    }
    EXPECT_TRUE(pv);
    EXPECT_FALSE(m_main->ReadRequest("r1", "app", itemsById({idOf("PV")})));
    EXPECT_TRUE(answers().empty());
}

TEST_F(SingleDataAccessOnline, AnInvokeIdStillPendingIsRefusedAndTheEarlierRequestAnsweredAsFailed) {
    m_main = open();
    ASSERT_TRUE(m_frame->SetCommunication("HART-1", std::make_shared<plinth::testing::NullChannel>()));
    const std::string pv = idOf("PV");
    ASSERT_TRUE(m_main->ReadRequest("same", "app", itemsById({pv})));
    EXPECT_FALSE(m_main->ReadRequest("SAME", "app", itemsById({pv})));
    const auto all = answers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().kind, "Read response same");
    expectDefaultError(*all.front().items);
}

TEST_F(SingleDataAccessOnline, AWriteThatNoCommandCarriesIsAnsweredAsFailedNotWithTheWrittenValue) {
    configure();
    connectDevice();
    // The tag is not open to OPC: it goes to the data access by an unknown name, which no
    // command writes, so the data access ends the request without a value.
    ASSERT_TRUE(m_main->WriteRequest("w1", "app", itemsById({idOf("TAG")}, "NEWTAG")));
    EXPECT_TRUE(testenv::loop().waitUntil([&] { return !answers().empty(); }, kWaitMs));
    const auto all = answers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().kind, "Write response w1");
    expectDefaultError(*all.front().items);
    EXPECT_EQ(device().profile().tag, "SIM-7");
}

TEST_F(SingleDataAccessOnline, TooManyPendingReadsAreAllEndedByTheDataAccessAsFailed) {
    configure();
    connectDevice();
    const std::string pv = idOf("PV");
    for (int i = 1; i <= 11; ++i)
        ASSERT_TRUE(m_main->ReadRequest(std::to_string(i), "app", itemsById({pv}))) << i;
    EXPECT_FALSE(m_main->ReadRequest("12", "app", itemsById({pv})));
    const auto all = answers();
    ASSERT_EQ(all.size(), 11u);
    for (const auto& [kind, items] : all) {
        SCOPED_TRACE(kind);
        expectDefaultError(*items);
    }
    // Nothing of theirs is answered again later.
    testenv::loop().sleep(5000);
    EXPECT_EQ(answers().size(), 11u);
}

} // namespace
} // namespace PandevDtm::test
