/*
 * Checks a channel object from outside: its path, the XML text it returns for a protocol id, the
 * debugger lines it writes and its instance count. A fresh fixture per test holds the schema
 * cache, the parameter manager, the parameter list and the channel, but the channel sees none of
 * the first three until initialize() passes them in. Tests that compare debugger output clear the
 * shared log just before the call, because channelLines() picks lines by substring alone.
 */
#include "core/dtm/HARTChannel.h"

#include "core/dtm/Registration.h"
#include "core/dtm/tests/DtmTestEnvironment.h"

#include "core/device/ParameterListManager.h"
#include "core/parameters/ParameterManager.h"

#include "com/ClassRegistry.h"
#include "com/InstanceCount.h"
#include "fdt/ChannelParameterDocument.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PandevDtm {
namespace {

constexpr const char* kHartProtocol = "036D1498-387B-11D4-86E1-00E0987270B9";

// Builds the expected trace lines. The prefix has a tab after "QZ: ", and the comparison is exact.
std::vector<std::string> traced(std::initializer_list<const char*> texts) {
    std::vector<std::string> lines;
    for (const char* text : texts)
        lines.push_back(std::string("QZ: \tHARTChannel --> ") + text);
    return lines;
}

// The debugger lines of the channel, in order.
std::vector<std::string> channelLines() {
    std::vector<std::string> lines;
    for (const auto& line : testenv::debugger().lines()) {
        if (line.find("HARTChannel") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

class HARTChannelTest : public ::testing::Test {
protected:
    HARTChannelTest() {
        // The members, m_channel included, are already built when this body runs. The channel gets
        // the list only through initialize(), so a test can also use it uninitialised.
        m_list->Initialize(m_cache);
        m_list->SetValueByName("TAG", "TT101", fdt::fdt_packedAscii);
    }
    void initialize() { m_channel->InitializeChannel("TT101", m_cache, m_manager, m_list); }

    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<ParameterManager> m_manager = std::make_shared<ParameterManager>();
    std::shared_ptr<ParameterListManager> m_list = std::make_shared<ParameterListManager>();
    // Created by its ProgID, as a creator inside the DTM library would.
    std::shared_ptr<HARTChannel> m_channel = [] {
        // Registration has to come before createAs, which looks the class up by its ProgID.
        registerClasses(com::ClassRegistry::instance());
        return com::ClassRegistry::instance().createAs<HARTChannel>(HARTChannel::kProgId);
    }();
};

TEST_F(HARTChannelTest, ThePathIsTheSystemTagAndPV) {
    EXPECT_EQ(m_channel->GetChannelPath(), "/PV");
    initialize();
    EXPECT_EQ(m_channel->GetChannelPath(), "TT101/PV");
}

TEST_F(HARTChannelTest, TheParametersDescribeThePrimaryVariableForTheHartProtocol) {
    initialize();
    // Drops lines left by creation and initialisation; a count line such as "PD MemoryCount
    // HARTChannel ..." would also pass the filter in channelLines().
    testenv::debugger().clear();
    const std::string text = m_channel->GetChannelParameters("any path", kHartProtocol);
    EXPECT_EQ(channelLines(), traced({"IFdtChannel_GetChannelParameters started", "HARTChannelParameter started",
                                      "HARTChannelVersionInformation started", "HARTChannelVersionInformation ended",
                                      "HARTChannel started", "HARTChannel ended", "HARTChannelParameter ended",
                                      "IFdtChannel_GetChannelParameters ended"}));

    std::shared_ptr<fdt::ChannelParameterDocument> document;
    fdt::ChannelParameterConverter converter;
    // The text is read back through the converter, so the checks below rest on parsed values and
    // not on the layout of the XML. ASSERT stops here on failure, since the document is
    // dereferenced next.
    ASSERT_TRUE(converter.Read(text, document, m_cache)) << converter.errorString() << "\n" << text;
    const auto& information = *document->ChannelInformation();
    EXPECT_TRUE(information.supported());
    EXPECT_FALSE(information.obsolete());
    EXPECT_EQ(information.name(), "HART Channel");
    EXPECT_EQ(information.version(), "1.0");
    EXPECT_EQ(information.vendor(), "");
    EXPECT_TRUE(information.date().isZero());
    const auto& channel = *document->Channel();
    EXPECT_EQ(channel.tag(), "TT101");
    EXPECT_EQ(channel.id(), "PV");
    EXPECT_EQ((std::vector<int>{channel.deviceVariableCode(), channel.dataType(), channel.byteLength(),
                                channel.signalType()}),
              (std::vector<int>{0, 2, 4, 1}));
    ASSERT_EQ(channel.RangeGroup()->Count(), 1);
    // Item counts from 1, so with a Count of 1 the sole range is Item(1).
    const auto& range = *channel.RangeGroup()->Item(1);
    EXPECT_EQ((std::vector<std::string>{range.LowerRange()->name(), range.UpperRange()->name(), range.Unit()->name()}),
              (std::vector<std::string>{"LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "PV_UNITS"}));

    // The list now says TT102, yet the text must still carry TT101 from the first build.
    m_list->SetValueByName("TAG", "TT102", fdt::fdt_packedAscii);
    EXPECT_EQ(m_channel->GetChannelParameters("", kHartProtocol), text) << "built once, then kept";
    // The put reports success even though the kept text stays the same.
    EXPECT_TRUE(m_channel->SetChannelParameters("", kHartProtocol, "<FDT/>"));
    EXPECT_EQ(m_channel->GetChannelParameters("", kHartProtocol), text) << "a put takes nothing over";
}

TEST_F(HARTChannelTest, AnyOtherProtocolIdGetsTheEmptyText) {
    initialize();
    // The id is matched as exact text: lower case or added braces are enough to make it another
    // protocol.
    const std::string others[] = {"036d1498-387b-11d4-86e1-00e0987270b9", "{036D1498-387B-11D4-86E1-00E0987270B9}", ""};
    for (const auto& protocol : others) {
        SCOPED_TRACE(protocol);
        testenv::debugger().clear();
        EXPECT_EQ(m_channel->GetChannelParameters("", protocol), "");
        // The refusal leaves a "started" line with no matching "ended" line.
        EXPECT_EQ(channelLines(), traced({"IFdtChannel_GetChannelParameters started"}));
    }
}

TEST_F(HARTChannelTest, WithoutAVariableListNothingIsKeptAndTheNextRequestBuildsAgain) {
    EXPECT_EQ(m_channel->GetChannelParameters("", kHartProtocol), "") << "never initialised";
    initialize();
    m_channel->ReleaseChannel();
    EXPECT_EQ(m_channel->GetChannelParameters("", kHartProtocol), "") << "released";
    initialize();
    // This drops the fixture's reference. The empty result shows that the channel does not keep
    // the list alive by itself.
    m_list.reset();
    EXPECT_EQ(m_channel->GetChannelParameters("", kHartProtocol), "") << "the list is gone";

    m_list = std::make_shared<ParameterListManager>();
    // The constructor prepared only the first list, so the replacement needs its own Initialize
    // and TAG.
    m_list->Initialize(m_cache);
    m_list->SetValueByName("TAG", "TT103", fdt::fdt_packedAscii);
    initialize();
    // initialize() still passes "TT101" as the system tag, so TT103 in the text can come only from
    // the list. It also shows that the earlier empty results were not kept.
    EXPECT_NE(m_channel->GetChannelParameters("", kHartProtocol).find("tag=\"TT103\""), std::string::npos);
}

TEST_F(HARTChannelTest, CreationAndReleaseAreCounted) {
    // The fixture's own channel is already alive, so the expected numbers are relative: with 1
    // before, creation logs 2 and release logs 1.
    const long before = com::InstanceCount::of("HARTChannel");
    auto channel = std::make_shared<HARTChannel>();
    EXPECT_TRUE(testenv::debugger().contains("PD MemoryCount HARTChannel Intialized : " + std::to_string(before + 1)));
    channel.reset();
    EXPECT_TRUE(testenv::debugger().contains("PD MemoryCount HARTChannel Terminated : " + std::to_string(before)));
}

} // namespace
} // namespace PandevDtm
