// A data set handed from one holder to another: a frame's SetParameters, an import, a stored data
// set opened. Each value takes the origin it has for the receiver from the sender's record (as it
// came, without one, or with faulty entries), and the receiver's download writes only what that
// origin allows.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/device/ParameterListManager.h"
#include "frame/host/InstanceStore.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"

#include "com/Strings.h"

#include <algorithm>
#include <filesystem>

namespace PandevDtm::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kRecordElement = "<fdt:DtmVariable fdt:name=\"ZEB_VALUE_ORIGINS\">";
constexpr const char* kSeparator = "<<@@IE@@>>";

enum class Record { Present, Absent, Malformed };
enum class Receiver { New, Uploaded };
enum class Road { SetParameters, Import, Stored };

const char* nameOf(Record record) {
    return record == Record::Present ? "the record" : record == Record::Absent ? "no record" : "a faulty record";
}
const char* nameOf(Receiver receiver) {
    return receiver == Receiver::New ? "a new DTM" : "a DTM that uploaded its device";
}
const char* nameOf(Road road) {
    return road == Road::SetParameters ? "SetParameters" : road == Road::Import ? "Import" : "a stored data set";
}

// The document as a program that wrote no record wrote it, or with a record whose entries fail:
// DAMP_VALUE's size negative, a name the data set lacks, a second entry for the entered number.
std::string withRecord(std::string text, Record record) {
    if (record == Record::Absent) {
        const auto begin = text.find(kRecordElement);
        const auto end = text.find("</fdt:DtmVariable>", begin);
        if (begin != std::string::npos && end != std::string::npos)
            text.erase(begin, end + std::string_view("</fdt:DtmVariable>").size() - begin);
    } else if (record == Record::Malformed) {
        text = com::Replace(text, "r|2|4|DAMP_VALUE;", "r|2|-7|DAMP_VALUE;");
        text = com::Replace(text, "\"o1;", "\"o1;e|1|1|NO_SUCH_NAME;");
        text = com::Replace(text, "e|5|3|FINAL_ASSY_NUMBER;", "e|5|3|FINAL_ASSY_NUMBER;r|5|3|FINAL_ASSY_NUMBER;");
    }
    return text;
}

class HandedDataSet : public OnlineEngineTest {
protected:
    // The sender's device: its long tag cannot be read (command 20), so the long tag is a placeholder.
    static frame::SimulatedHartProfile senderDevice() {
        frame::SimulatedHartProfile profile;
        profile.damping = 2.5f;
        profile.lowerRange = 10;
        profile.upperRange = 80;
        profile.notImplemented = {20};
        return profile;
    }
    static frame::SimulatedHartProfile receiverDevice() {
        frame::SimulatedHartProfile profile;
        profile.damping = 1.5f;
        profile.lowerRange = 10;
        profile.upperRange = 80;
        profile.longTag = "RECEIVER";
        return profile;
    }

    void closeAndForget() {
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }

    // The document of a DTM that uploaded the sender's device and then had 4242 entered as its
    // final assembly number, as the road carries it.
    std::string sent(Road road) {
        connectDevice(senderDevice());
        EXPECT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        m_manager->ParameterListManager()->SetValueByName("FINAL_ASSY_NUMBER", com::Variant(int32_t{4242}),
                                                          fdt::fdt_unsigned);
        std::string text = road == Road::SetParameters ? m_frame->GetParameters("HART-1")
                           : road == Road::Import      ? m_manager->Export()
                                                       : m_manager->GetPersistentParameters();
        closeAndForget();
        return text;
    }

    // The data of the last request of the command the channel took from the record's index on.
    std::optional<Bytes> sentData(int command, std::size_t from) const {
        std::optional<Bytes> data;
        const auto& record = m_channel->record();
        for (std::size_t i = from; i < record.size(); ++i) {
            if (record[i].kind != frame::ParentChannel::Request::Transaction || record[i].isAnswer)
                continue;
            fdt::HARTCommDocument document;
            EXPECT_TRUE(fdt::HARTCommXml().LoadXML(record[i].text, document));
            if (document.transactionRequest && document.transactionRequest->commandNumber == command)
                data = document.transactionRequest->data.value_or(Bytes{});
        }
        return data;
    }
};

// One table: the document's record (as given, none as a program that wrote none gave it, faulty
// entries) x the receiver x the road, four values at once: the damping read by the sender (34),
// the final assembly number entered there (19), the long tag the sender never read (22), the PV
// unit both devices hold (44); the device's clock, read by the sender, is never set (89).
TEST_F(HandedDataSet, EachValueTakesTheOriginItHasForTheReceiverAndTheDownloadWritesByIt) {
    configure();
    const Bytes damping{0x40, 0x20, 0x00, 0x00};
    const Bytes assembly{0x00, 0x10, 0x92};
    const Bytes units{0x39};
    const Bytes ownLongTag = [] {
        Bytes bytes(32, 0);
        const std::string text = "RECEIVER";
        std::copy(text.begin(), text.end(), bytes.begin());
        return bytes;
    }();
    using Kind = ValueOrigin::Kind;
    for (const Road road : {Road::SetParameters, Road::Import, Road::Stored}) {
        for (const Record record : {Record::Present, Record::Absent, Record::Malformed}) {
            for (const Receiver receiver : {Receiver::New, Receiver::Uploaded}) {
                // A stored data set is the receiver itself: it is opened, never uploaded first.
                if (road == Road::Stored && receiver == Receiver::Uploaded)
                    continue;
                SCOPED_TRACE(std::string(nameOf(road)) + ", " + nameOf(record) + ", " + nameOf(receiver));
                const std::string original = sent(road);
                const std::string document =
                    road == Road::Import ? [&] {
                        auto fields = com::Split(original, kSeparator);
                        fields.at(5) = withRecord(fields.at(5), record);
                        return com::Join(fields, kSeparator);
                    }()
                                         : withRecord(original, record);
                if (record != Record::Present)
                    ASSERT_NE(document, original) << "the record was changed";
                const auto messagesBefore = m_log.lines.size();
                if (road == Road::Stored) {
                    plinth::PropertyBag bag;
                    bag.WriteProperty(plinth::PlinthDtmMain::kDataSetProperty, document);
                    m_frame->store().save("HART-1", Main::ProgId, bag);
                    connectDevice(receiverDevice());
                } else {
                    connectDevice(receiverDevice());
                    if (receiver == Receiver::Uploaded) {
                        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
                        waitUntilIdle();
                    }
                    ASSERT_TRUE(road == Road::Import ? m_manager->Import(document)
                                                     : m_manager->SetParameters("", "", document));
                }
                m_log.sync();
                const auto offline = m_manager->ParameterListManager();
                const bool toNew = receiver == Receiver::New;
                const bool stored = road == Road::Stored;
                const bool noRecord = record == Record::Absent;
                // The origins the values took.
                EXPECT_EQ(offline->OriginOf("DAMP_VALUE").kind, stored ? Kind::Read : Kind::Entered);
                EXPECT_EQ(offline->OriginOf("FINAL_ASSY_NUMBER").kind,
                          stored && noRecord ? Kind::Read : Kind::Entered);
                EXPECT_EQ(offline->OriginOf("LONG_TAG").kind,
                          noRecord && !toNew && !stored ? Kind::Read : Kind::None);
                EXPECT_EQ(offline->OriginOf("PV_UNITS").kind, stored || !toNew ? Kind::Read : Kind::Entered);
                // What the user was told as the document came in.
                std::size_t dropped = 0;
                std::size_t notTaken = 0;
                for (std::size_t i = messagesBefore; i < m_log.lines.size(); ++i) {
                    const std::string& line = m_log.lines[i];
                    if (line.find("held entries that were dropped") != std::string::npos) {
                        ++dropped;
                        EXPECT_NE(line.find("r|2|-7|DAMP_VALUE (a negative size)"), std::string::npos) << line;
                        EXPECT_NE(line.find("e|1|1|NO_SUCH_NAME (a name the data set does not have)"),
                                  std::string::npos)
                            << line;
                        EXPECT_NE(line.find("r|5|3|FINAL_ASSY_NUMBER (a second entry for the name)"),
                                  std::string::npos)
                            << line;
                    }
                    if (line.find("were not taken: ") != std::string::npos) {
                        ++notTaken;
                        EXPECT_NE(line.find("LONG_TAG"), std::string::npos) << line;
                    }
                }
                EXPECT_EQ(dropped, record == Record::Malformed ? 1u : 0u);
                EXPECT_EQ(notTaken, noRecord && !stored ? 1u : 0u);

                const auto from = m_channel->record().size();
                const auto logFrom = logSize();
                ASSERT_TRUE(invokeFunction("D1", 108));
                waitUntilIdle();
                // A new DTM given values without a record holds the zeros it was not given as no
                // value: the country code entered beside the SI-units control it was not given
                // refuses the download, which sends nothing and names it.
                const bool refused = noRecord && toNew && !stored;
                const auto unless = [&](const Bytes& bytes) { return refused ? std::nullopt : std::optional(bytes); };
                EXPECT_EQ(sentData(34, from), unless(damping));
                EXPECT_EQ(sentData(19, from), unless(assembly));
                EXPECT_EQ(sentData(22, from), noRecord && !toNew && !stored ? std::optional(ownLongTag) : std::nullopt);
                EXPECT_EQ(sentData(44, from), unless(units));
                EXPECT_EQ(sentData(89, from), std::nullopt) << "the clock read by the sender";
                EXPECT_EQ(linesWith("Function finished D1: " + std::string(refused ? "False" : "True"), logFrom), 1)
                    << logText();
                EXPECT_EQ(linesWith("Error [HART-1]: The download cannot write command 513: SI_UNITS: The value was "
                                    "never read from the device nor entered",
                                    logFrom),
                          refused ? 1 : 0);
                if (!refused)
                    EXPECT_EQ(linesWith("The download left out command 22 (LONG_TAG was neither read", logFrom),
                              noRecord && !toNew && !stored ? 0 : 1);
                closeAndForget();
            }
        }
    }
}

} // namespace
} // namespace PandevDtm::test
