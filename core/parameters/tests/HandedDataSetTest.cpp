// A data set handed from one holder to another: a frame's SetParameters, an import, a stored data
// set opened. Each value takes the origin it has for the receiver from the sender's record (as it
// came, without one, or with faulty entries), and the receiver's download writes only what that
// origin allows.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ShownValue.h"
#include "core/dtm/RegManagement.h"
#include "fdt/DtmParameterDocument.h"
#include "frame/host/InstanceStore.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"

#include "com/Strings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>

namespace PandevDtm::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The record as one of a data set stored before the bytes of the texts read were kept in it
// (":<hex>" after an entry's size), so that its entries can be edited by their old text.
std::string withoutDeviceBytes(const std::string& record) {
    static const std::regex bytes(":[0-9A-F]+\\|");
    return std::regex_replace(record, bytes, "|");
}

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

    // A DTM that uploaded the receiver's device, and its own GetParameters document with each
    // variable given to edit (a frame's editor), and any variables added.
    std::string uploadedAndOwnDocument(const std::function<void(const std::shared_ptr<fdt::DtmVariable>&)>& edit,
                                       const std::vector<std::shared_ptr<fdt::DtmVariable>>& added = {}) {
        connectDevice(receiverDevice());
        EXPECT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        EXPECT_TRUE(converter.Read(unversioned(m_frame->GetParameters("HART-1")), document));
        const auto variables = document->DtmParameter()->Variables()->DtmVariables();
        for (const auto& variable : *variables)
            edit(variable);
        for (const auto& variable : added)
            variables->Add(variable);
        std::string text;
        EXPECT_TRUE(converter.Write(document, text));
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
                if (record != Record::Present) {
                    ASSERT_NE(document, original) << "the record was changed";
                }
                const auto messagesBefore = m_log.lines.size();
                if (road == Road::Stored) {
                    storeDataSet(document);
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
                // The long tag the sender never read replaces none the receiver read.
                EXPECT_EQ(offline->OriginOf("LONG_TAG").kind, !toNew && !stored ? Kind::Read : Kind::None);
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
                    // The sender's mark of the long tag it never read: without a record it cannot
                    // be told from a value and is named; with one it enters nothing, unnamed.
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
                EXPECT_EQ(sentData(22, from), !toNew && !stored ? std::optional(ownLongTag) : std::nullopt);
                EXPECT_EQ(sentData(44, from), unless(units));
                EXPECT_EQ(sentData(89, from), std::nullopt) << "the clock read by the sender";
                EXPECT_EQ(linesWith("Function finished D1: " + std::string(refused ? "False" : "True"), logFrom), 1)
                    << logText();
                EXPECT_EQ(linesWith("Error [HART-1]: The download cannot write command 513: SI_UNITS: The value was "
                                    "never read from the device nor entered",
                                    logFrom),
                          refused ? 1 : 0);
                // Refused before anything went out, the download stopped at no command.
                EXPECT_EQ(linesWith("stopped at command", logFrom), 0) << logText();
                EXPECT_EQ(linesWith("Error [HART-1]: The download sent nothing.", logFrom), refused ? 1 : 0)
                    << logText();
                if (!refused) {
                    EXPECT_EQ(linesWith("The download left out command 22 (LONG_TAG was neither read", logFrom),
                              !toNew && !stored ? 0 : 1);
                }
                closeAndForget();
            }
        }
    }
}

// A new DTM's data set, never read, wherever it goes: its GetParameters document with the record to
// a DTM that uploaded its device, the same without the record back to a new DTM, its persistent
// document without the record (an export, a stored instance of a program that wrote none) imported
// into an uploaded DTM and opened as a stored instance. None of its placeholders replaces a value
// read or reaches the device, the identity read stays, and no download fails on its coded byte's -1.
TEST_F(HandedDataSet, ANewDtmsDataSetWritesNoPlaceholderWhereverItGoes) {
    configure();
    struct Case {
        const char* what;
        Road road;
        Record record;
        Receiver receiver;
    };
    const Case cases[] = {
        {"GetParameters with the record, to an uploaded DTM", Road::SetParameters, Record::Present, Receiver::Uploaded},
        {"GetParameters without the record, back to a new DTM", Road::SetParameters, Record::Absent, Receiver::New},
        {"an older export, imported into an uploaded DTM", Road::Import, Record::Absent, Receiver::Uploaded},
        {"an older stored instance, opened", Road::Stored, Record::Absent, Receiver::New},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        connectDevice(receiverDevice());
        std::string original = c.road == Road::SetParameters ? m_frame->GetParameters("HART-1")
                               : c.road == Road::Import      ? m_manager->Export()
                                                             : m_manager->GetPersistentParameters();
        closeAndForget();
        std::string document = withRecord(original, c.record);
        if (c.record == Record::Absent) {
            ASSERT_NE(document, original);
        }
        if (c.road == Road::Stored) {
            storeDataSet(document);
        }
        connectDevice(receiverDevice());
        const auto offline = m_manager->ParameterListManager();
        if (c.receiver == Receiver::Uploaded) {
            ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
            waitUntilIdle();
        }
        const auto identity = std::pair(com::CStr(offline->GetValueByName("MFR_ID")),
                                        com::CStr(offline->GetValueByName("MFR_DEVICE_TYP")));
        const auto logFrom = logSize();
        if (c.road == Road::SetParameters) {
            ASSERT_TRUE(m_manager->SetParameters("", "", document));
        }
        if (c.road == Road::Import) {
            ASSERT_TRUE(m_manager->Import(document));
        }
        EXPECT_EQ(std::pair(com::CStr(offline->GetValueByName("MFR_ID")),
                            com::CStr(offline->GetValueByName("MFR_DEVICE_TYP"))),
                  identity);
        EXPECT_EQ(linesWith("The device type of this DTM changed", logFrom), 0) << logText();
        for (const char* name : {"XFER_FNCT_CODE", "DAMP_VALUE", "UPPER_RANGE_VALUE", "PV_UNITS"}) {
            EXPECT_EQ(offline->OriginOf(name).kind,
                      c.receiver == Receiver::Uploaded ? ValueOrigin::Read : ValueOrigin::None)
                << name;
        }
        const auto from = m_channel->record().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        EXPECT_EQ(linesWith("Overflow", logFrom), 0) << logText();
        EXPECT_EQ(linesWith("Function finished D1: True", logFrom), 1) << logText();
        // What went out is the receiver's device's own: its damping 1.5, its range 10 to 80.
        for (const auto& [command, own] : std::vector<std::pair<int, Bytes>>{
                 {34, {0x3F, 0xC0, 0x00, 0x00}}, {35, {0x20, 0x42, 0xA0, 0x00, 0x00, 0x41, 0x20, 0x00, 0x00}}}) {
            const auto data = sentData(command, from);
            if (c.receiver == Receiver::Uploaded) {
                ASSERT_TRUE(data) << command;
                EXPECT_EQ(Bytes(data->begin() + (command == 35 ? 1 : 0), data->end()),
                          Bytes(own.begin() + (command == 35 ? 1 : 0), own.end()))
                    << command;
            } else {
                EXPECT_EQ(data, std::nullopt) << command;
            }
        }
        for (const int command : {19, 44, 47, 49, 89})
            if (const auto data = sentData(command, from)) {
                EXPECT_TRUE(c.receiver == Receiver::Uploaded) << command;
            }
        closeAndForget();
    }
}

// The device's clock read, the document handed out, the clock read again 5 s later, the first
// document handed back: its clock, as it was handed, is no change of the frame's, and the download
// never sets the device's clock back to what the document read.
TEST_F(HandedDataSet, AClockReadBeforeIsNeverSetBack) {
    configure();
    connectDevice(receiverDevice());
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const std::string first = m_frame->GetParameters("HART-1");
    testenv::loop().sleep(5000);
    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
    waitUntilIdle();
    // The frame reads what the second upload brought: the first document is an older one.
    m_frame->GetParameters("HART-1");
    const auto offline = m_manager->ParameterListManager();
    const std::string later = com::CStr(offline->GetValueByName("CURRENT_TIME_OF_DAY"));
    ASSERT_TRUE(m_manager->SetParameters("", "", first));
    EXPECT_EQ(com::CStr(offline->GetValueByName("CURRENT_TIME_OF_DAY")), later) << "the document's clock was taken";
    EXPECT_EQ(offline->OriginOf("CURRENT_TIME_OF_DAY").kind, ValueOrigin::Read);
    const auto from = m_channel->record().size();
    const auto logFrom = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    EXPECT_EQ(sentData(89, from), std::nullopt);
    EXPECT_EQ(linesWith("Function finished D1: True", logFrom), 1) << logText();
    closeAndForget();
}

// The DTM's own marks (that it met its device, that the loop current is fixed, its revision) come
// from the DTM and its device only: a document or an import of a DTM whose device's loop was fixed
// sets none of them, on a DTM that never met its device or one that did.
TEST_F(HandedDataSet, NoDocumentOrImportSetsTheDtmsOwnMarks) {
    configure();
    // The document of a DTM whose device's loop was fixed, with the marks its sender set: the loop
    // fixed, the device met, the sender's own revision.
    const auto withMarks = [](const std::string& text) {
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        EXPECT_TRUE(converter.Read(text, document));
        const auto variables = document->DtmParameter()->Variables()->DtmVariables();
        variables->Add(CreateVariable("ZEB_OUTPUT_CURRENT_FIXED", fdt::fdt_byte, com::Variant(uint8_t{1})));
        variables->Add(CreateVariable("ZEB_DEVICE_UPLOAD", fdt::fdt_byte, com::Variant(uint8_t{1})));
        variables->Add(CreateVariable("ZEB_DTM_REVISION", fdt::fdt_ascii, com::Variant(std::string("9.9.9.9"))));
        std::string marked;
        EXPECT_TRUE(converter.Write(document, marked));
        return marked;
    };
    const auto sentWithFixedLoop = [&](Road road) {
        frame::SimulatedHartProfile profile = senderDevice();
        profile.fixedLoopCurrent = 12;
        connectDevice(profile);
        EXPECT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        EXPECT_EQ(com::CStr(m_manager->ParameterListManager()->GetValueByName("ZEB_OUTPUT_CURRENT_FIXED")), "1");
        std::string text = road == Road::Import ? m_manager->Export() : m_frame->GetParameters("HART-1");
        closeAndForget();
        if (road != Road::Import)
            return withMarks(text);
        // The export carries the sender's stored data set, its marks and revision included.
        auto fields = com::Split(text, kSeparator);
        EXPECT_NE(fields.at(5).find("ZEB_OUTPUT_CURRENT_FIXED"), std::string::npos);
        fields.at(5) = com::Replace(fields.at(5), std::string(DtmVersionText), "9.9.9.9");
        return com::Join(fields, kSeparator);
    };
    for (const Road road : {Road::SetParameters, Road::Import}) {
        for (const Receiver receiver : {Receiver::New, Receiver::Uploaded}) {
            SCOPED_TRACE(std::string(nameOf(road)) + ", " + nameOf(receiver));
            const std::string document = sentWithFixedLoop(road);
            connectDevice(receiverDevice());
            if (receiver == Receiver::Uploaded) {
                ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
                waitUntilIdle();
            }
            const auto offline = m_manager->ParameterListManager();
            constexpr const char* kMarks[] = {"ZEB_OUTPUT_CURRENT_FIXED", "ZEB_DEVICE_UPLOAD", "ZEB_DTM_REVISION"};
            std::vector<std::string> before;
            for (const char* mark : kMarks)
                before.push_back(com::CStr(offline->GetValueByName(mark)));
            ASSERT_NE(before.at(0), "1");
            ASSERT_TRUE(road == Road::Import ? m_manager->Import(document) : m_manager->SetParameters("", "", document));
            const auto work = offline->WorkNames();
            for (std::size_t i = 0; i < std::size(kMarks); ++i) {
                EXPECT_EQ(com::CStr(offline->GetValueByName(kMarks[i])), before[i]) << kMarks[i];
                EXPECT_EQ(std::count(work.begin(), work.end(), kMarks[i]), 0) << kMarks[i];
            }
            closeAndForget();
        }
    }
}

// A text the data set holds as no value is no value in everything it hands out, whatever text it
// happens to hold: a blank one goes as the mark of no value, never as "", in GetParameters, the
// export and the stored data set.
TEST_F(HandedDataSet, ATextHeldAsNoneIsHandedAsTheMarkWhateverItsText) {
    configure();
    connectDevice(receiverDevice());
    const auto offline = m_manager->ParameterListManager();
    {
        const ParameterListManager::OriginScope none(*offline, ValueOrigin::None);
        ASSERT_EQ(offline->SetValueByName("LONG_TAG", com::Variant(std::string()), fdt::fdt_ascii), "");
    }
    ASSERT_EQ(com::CStr(offline->GetValueByName("LONG_TAG")), "");
    ASSERT_FALSE(offline->OriginOf("LONG_TAG").hasValue());
    // The variable's element in a document, from its name to its end.
    const auto element = [](const std::string& text) {
        const auto begin = text.find("fdt:name=\"LONG_TAG\"");
        const auto end = text.find("</fdt:DtmVariable>", begin);
        return begin == std::string::npos ? std::string() : text.substr(begin, end - begin);
    };
    const std::pair<const char*, std::string> documents[] = {
        {"GetParameters", m_frame->GetParameters("HART-1")},
        {"the export", m_manager->Export()},
        {"the stored data set", m_manager->GetPersistentParameters()},
    };
    for (const auto& [what, text] : documents) {
        SCOPED_TRACE(what);
        const std::string held = element(text);
        ASSERT_FALSE(held.empty()) << text;
        EXPECT_NE(held.find("\"-/-\""), std::string::npos) << held;
    }
    closeAndForget();
}

// A stored instance whose record holds a negative size and thousands of names its data set lacks:
// opened, the faulty entries are dropped and named in one message, the value of the one with the
// negative size is taken as one without a record, and the data set stored again keeps none of them.
TEST_F(HandedDataSet, AStoredRecordIsCheckedAsItIsOpenedAndKeepsNoNameTheDataSetLacks) {
    configure();
    connectDevice(receiverDevice());
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const std::string stored = m_manager->GetPersistentParameters();
    closeAndForget();
    constexpr int kGhosts = 20000;
    std::string ghosts;
    for (int i = 0; i < kGhosts; ++i)
        ghosts += "r|1|1|GHOST_" + std::to_string(i) + ";";
    std::string faulty = com::Replace(stored, "r|2|4|DAMP_VALUE;", "r|2|-7|DAMP_VALUE;");
    faulty = com::Replace(faulty, "\"o1;", "\"o1;" + ghosts);
    ASSERT_NE(faulty, stored);
    const auto logFrom = openStored(faulty, receiverDevice());
    EXPECT_EQ(linesWith("Message [HART-1]: The stored data set's record of where its values came from held entries "
                        "that were dropped; their values are taken as from a data set without a record: "
                        "r|1|1|GHOST_0 (a name the data set does not have); ",
                        logFrom),
              1)
        << logText();
    EXPECT_EQ(linesWith("; and " + std::to_string(kGhosts + 1 - 10) + " more.", logFrom), 1) << logText();
    const auto offline = m_manager->ParameterListManager();
    EXPECT_EQ(offline->OriginOf("DAMP_VALUE").kind, ValueOrigin::Read) << "a value of a data set that met its device";
    EXPECT_EQ(offline->OriginOf("DAMP_VALUE").size, 4);
    const std::string again = m_manager->GetPersistentParameters();
    EXPECT_EQ(again.find("GHOST_"), std::string::npos);
    EXPECT_LT(again.size(), stored.size() + 100);
    closeAndForget();
}

// A country code travels as two letters: 17477 names none ("17" is no letter's code) and would
// reach the device as other bytes. Given as entered (by SetParameters or Import), it refuses the
// document, naming it; given as read, its sender's device gave it: it is named and not taken, and
// the rest of the document (a damping of 4) is. 6869 (DE) is taken.
TEST_F(HandedDataSet, ACountryCodeThatNamesNoTwoLettersIsNeverTaken) {
    configure();
    connectDevice(receiverDevice());
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto offline = m_manager->ParameterListManager();
    const std::string read = com::CStr(offline->GetValueByName("COUNTRY_CODE"));
    // Read by its record, which the cases give the country code's origin in.
    const std::string own = unversioned(m_frame->GetParameters("HART-1"));
    // The record's entry of the country code given as entered instead of read.
    const auto enteredCode = [](std::string text) {
        const auto at = text.find("|COUNTRY_CODE;");
        EXPECT_NE(at, std::string::npos);
        const auto begin = text.rfind(';', at) + 1;
        EXPECT_EQ(text[begin], 'r') << "the uploaded DTM's record gives the code as read";
        text[begin] = 'e';
        return text;
    };
    const auto documentWith = [&](const char* code, bool asRead) {
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        EXPECT_TRUE(converter.Read(own, document));
        for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables()) {
            if (variable->name() == "COUNTRY_CODE")
                SetVariableValue(variable, com::Variant(std::string(code)));
            if (variable->name() == "DAMP_VALUE")
                SetVariableValue(variable, com::Variant(4.0f));
        }
        std::string text;
        EXPECT_TRUE(converter.Write(document, text));
        return asRead ? text : enteredCode(text);
    };
    const std::string refusal = "COUNTRY_CODE: The country code 17477 names no two letters";
    for (const bool asRead : {false, true}) {
        for (const bool import : {false, true}) {
            SCOPED_TRACE(std::string(asRead ? "read" : "entered") + (import ? ", Import" : ", SetParameters"));
            ASSERT_TRUE(m_manager->SetParameters("", "", own));
            const auto logFrom = logSize();
            bool taken = false;
            if (import) {
                // An export holding the damping of 4, its country code changed as the document's.
                ASSERT_TRUE(m_manager->SetParameters("", "", documentWith(read.c_str(), true)));
                auto fields = com::Split(m_manager->Export(), kSeparator);
                ASSERT_TRUE(m_manager->SetParameters("", "", own));
                // As another DTM's export: read by its record.
                auto& persistent = fields.at(5);
                persistent = unversioned(persistent);
                const auto at = persistent.find("fdt:name=\"COUNTRY_CODE\"");
                ASSERT_NE(at, std::string::npos);
                const auto number = persistent.find("fdt:number=\"", at);
                ASSERT_NE(number, std::string::npos);
                const auto end = persistent.find('"', number + 12);
                persistent = persistent.substr(0, number + 12) + "17477" + persistent.substr(end);
                if (!asRead)
                    persistent = enteredCode(persistent);
                const auto importFrom = logSize();
                taken = m_manager->Import(com::Join(fields, kSeparator));
                m_log.sync();
                EXPECT_EQ(linesWith(refusal, importFrom), 1) << logText();
            } else {
                taken = m_manager->SetParameters("", "", documentWith("17477", asRead));
                m_log.sync();
                if (!asRead) {
                    EXPECT_NE(m_manager->GetErrorMessage().find(refusal), std::string::npos);
                }
            }
            EXPECT_EQ(taken, asRead);
            EXPECT_EQ(linesWith("These values of the document were not taken; the rest of it was: " + refusal, logFrom),
                      asRead ? 1 : 0)
                << logText();
            EXPECT_EQ(com::CStr(offline->GetValueByName("COUNTRY_CODE")), read);
            EXPECT_EQ(com::CDbl(offline->GetValueByName("DAMP_VALUE")), asRead ? 4.0 : 1.5);
        }
    }
    EXPECT_TRUE(m_manager->SetParameters("", "", documentWith("6869", false)));
    EXPECT_EQ(com::CStr(offline->GetValueByName("COUNTRY_CODE")), "6869");
    closeAndForget();
}

// The intake over one table: the value a document hands (the one held, a changed one, the mark of
// no value, a NaN, one beyond a float, an identity value) x where the held value came from (read,
// entered, neither) x the document's record (as given, forged to say "read", damaged, absent). Each
// case: the result, the value and origin the data set then holds, the message, and what the next
// download sends for the damping (34).
TEST_F(HandedDataSet, TheIntakeChangesOnlyWhatItsSenderMeant) {
    configure();
    enum class Held { Read, Entered, None };
    enum class Given { Held, Changed, Mark, NaN, BeyondFloat, Identity };
    enum class Rec { Right, ForgedRead, Damaged, Absent };
    const char* const heldNames[] = {"read", "entered", "neither"};
    const char* const givenNames[] = {"the held value", "a changed value", "the mark of no value", "NaN",
                                      "a value beyond a float", "an identity value"};
    const char* const recordNames[] = {"the record", "a record forged to say read", "a damaged record", "no record"};
    using Kind = ValueOrigin::Kind;
    for (const Held held : {Held::Read, Held::Entered, Held::None}) {
        for (const Given given : {Given::Held, Given::Changed, Given::Mark, Given::NaN, Given::BeyondFloat,
                                  Given::Identity}) {
            for (const Rec rec : {Rec::Right, Rec::ForgedRead, Rec::Damaged, Rec::Absent}) {
                SCOPED_TRACE(std::string(givenNames[static_cast<int>(given)]) + ", held " +
                             heldNames[static_cast<int>(held)] + ", " + recordNames[static_cast<int>(rec)]);
                connectDevice(receiverDevice());
                const auto offline = m_manager->ParameterListManager();
                if (held != Held::None) {
                    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
                    waitUntilIdle();
                }
                if (held == Held::Entered) {
                    offline->SetValueByName("DAMP_VALUE", com::Variant(2.25), fdt::fdt_float);
                    offline->SetValueByName("DEVICE_ID_NUMBER", com::Variant(int32_t{77}), fdt::fdt_unsigned);
                }
                const bool identity = given == Given::Identity;
                const char* name = identity ? "DEVICE_ID_NUMBER" : "DAMP_VALUE";
                const std::string before = com::CStr(offline->GetValueByName(name));
                const Kind originBefore = offline->OriginOf(name).kind;
                std::shared_ptr<fdt::DtmParameterDocument> document;
                fdt::DtmParameterConverter converter;
                ASSERT_TRUE(converter.Read(unversioned(m_frame->GetParameters("HART-1")), document));
                const auto variables = document->DtmParameter()->Variables()->DtmVariables();
                for (const auto& variable : *variables) {
                    if (variable->name() == name) {
                        switch (given) {
                        case Given::Held: break;
                        case Given::Changed: SetVariableValue(variable, com::Variant(3.5)); break;
                        case Given::Mark: SetVariableValue(variable, com::Variant(0.0)); break;
                        case Given::NaN: SetVariableValue(variable, com::Variant(std::nan(""))); break;
                        case Given::BeyondFloat: SetVariableValue(variable, com::Variant(1e39)); break;
                        case Given::Identity: SetVariableValue(variable, com::Variant(int32_t{4242})); break;
                        }
                    }
                    if (variable->name() == ParameterListManager::kOriginsVariable) {
                        std::string record = com::CStr(GetVariableValue(variable));
                        if (rec == Rec::ForgedRead)
                            record = "o1;r|2|4|DAMP_VALUE;r|5|3|DEVICE_ID_NUMBER;" +
                                     com::Replace(com::Replace(record.substr(3), "e|", "r|"), "|DAMP_VALUE;", "|X;");
                        if (rec == Rec::Damaged)
                            record = "o9;zz|||;;" + record;
                        SetVariableValue(variable, com::Variant(record));
                    }
                }
                std::string text;
                ASSERT_TRUE(converter.Write(document, text));
                if (rec == Rec::Absent)
                    text = withRecord(text, Record::Absent);
                const auto logFrom = logSize();
                const bool taken = m_manager->SetParameters("", "", text);

                const bool refused = given == Given::NaN || given == Given::BeyondFloat;
                const bool mark = given == Given::Mark || (given == Given::Held && held == Held::None);
                // The identity read from the device stays; any other value the document changes is entered.
                // A zero the record gives as read or entered is the sender's word; a zero it gives
                // no origin is its placeholder.
                const bool recorded =
                    rec == Rec::ForgedRead || ((rec == Rec::Right || rec == Rec::Damaged) && held != Held::None);
                const bool zeroGiven = mark && recorded;
                // A device's own value (its identity) enters nothing and is judged by nothing.
                const bool changes = given == Given::Changed || zeroGiven;
                EXPECT_EQ(taken, !refused) << m_manager->GetErrorMessage();
                EXPECT_EQ(m_manager->GetErrorMessage().find(std::string(name) + ": The value") !=
                              std::string::npos,
                          refused)
                    << m_manager->GetErrorMessage();
                const std::string after = com::CStr(offline->GetValueByName(name));
                EXPECT_EQ(after, given == Given::Changed ? "3.5"
                                 : zeroGiven             ? "0"
                                                         : before);
                EXPECT_EQ(offline->OriginOf(name).kind, changes ? Kind::Entered : originBefore);
                // A mark the record gives no origin is its sender's placeholder: it enters nothing
                // and is not named; one no record speaks for is named.
                const bool named = mark && !recorded && rec != Rec::Right;
                const auto namedLines = std::count_if(m_log.lines.begin() + static_cast<std::ptrdiff_t>(logFrom),
                                                      m_log.lines.end(), [&](const std::string& line) {
                                                          return line.find("were not taken: ") != std::string::npos &&
                                                                 line.find(name) != std::string::npos;
                                                      });
                EXPECT_EQ(namedLines, named ? 1 : 0) << logText();
                EXPECT_EQ(linesWith("is damaged", logFrom), rec == Rec::Damaged && !refused ? 1 : 0) << logText();
                EXPECT_EQ(linesWith("The device type of this DTM changed", logFrom), 0) << logText();

                const auto from = m_channel->record().size();
                ASSERT_TRUE(invokeFunction("D1", 108));
                waitUntilIdle();
                const Bytes own{0x3F, 0xC0, 0x00, 0x00};
                const Bytes entered{0x40, 0x10, 0x00, 0x00};
                const Bytes changed{0x40, 0x60, 0x00, 0x00};
                std::optional<Bytes> damping = held == Held::Read      ? std::optional(own)
                                               : held == Held::Entered ? std::optional(entered)
                                                                       : std::nullopt;
                if (given == Given::Changed)
                    damping = changed;
                // A damping of 0 the record gives as read or entered is the sender's word.
                if (recorded && (given == Given::Mark ||
                                 (held == Held::None && (given == Given::Held || given == Given::Identity))))
                    damping = Bytes{0x00, 0x00, 0x00, 0x00};
                EXPECT_EQ(sentData(34, from), damping);
                closeAndForget();
            }
        }
    }
}

// A record's faults, each named as the document comes in: an entry whose size no float has, one
// whose size cannot hold its text, a record damaged in front of good entries, a second variable of
// one name with the same value. The faulty entry's value is taken as one without a record; the
// good entries stay.
TEST_F(HandedDataSet, ARecordsFaultsAreNamedAndItsGoodEntriesKept) {
    configure();
    struct Case {
        const char* what;
        std::function<void(std::string&)> edit;
        bool twice;
        const char* told;
    };
    const Case cases[] = {
        {"a float of 2 bytes", [](std::string& r) { r = com::Replace(r, "r|2|4|DAMP_VALUE;", "e|2|2|DAMP_VALUE;"); },
         false, "e|2|2|DAMP_VALUE (a size of 2 bytes, which no float has)"},
        {"a text longer than its size", [](std::string& r) {
             r = com::Replace(withoutDeviceBytes(r), "r|10|24|MESSAGE;", "e|10|3|MESSAGE;");
         },
         false, "e|10|3|MESSAGE (a size of 3 bytes, too small for its value of "},
        {"a damaged record", [](std::string& r) { r = "o9;zz|||;;;|" + r; }, false,
         "is damaged: it does not begin as a record does. Its entries that hold up were kept"},
        {"a second variable of one name", [](std::string&) {}, true,
         "more than one variable of one name; only the first was taken: DAMP_VALUE."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = uploadedAndOwnDocument(
            [&](const auto& variable) {
                if (variable->name() == "DAMP_VALUE")
                    SetVariableValue(variable, com::Variant(2.5));
                if (variable->name() == "MESSAGE")
                    SetVariableValue(variable, com::Variant(std::string("A NEW MESSAGE")));
                if (variable->name() == ParameterListManager::kOriginsVariable) {
                    std::string record = com::CStr(GetVariableValue(variable));
                    c.edit(record);
                    SetVariableValue(variable, com::Variant(record));
                }
            },
            c.twice ? std::vector{CreateVariable("DAMP_VALUE", fdt::fdt_float, com::Variant(2.5))}
                    : std::vector<std::shared_ptr<fdt::DtmVariable>>{});
        const auto offline = m_manager->ParameterListManager();
        const auto logFrom = logSize();
        ASSERT_TRUE(m_manager->SetParameters("", "", text));
        EXPECT_EQ(linesWith(c.told, logFrom), 1) << logText();
        EXPECT_EQ(com::CStr(offline->GetValueByName("DAMP_VALUE")), "2.5");
        EXPECT_EQ(offline->OriginOf("DAMP_VALUE").kind, ValueOrigin::Entered);
        EXPECT_EQ(offline->OriginOf("DAMP_VALUE").size, 4);
        // A good entry of the record still gives its value its origin: the unit read stays read.
        EXPECT_EQ(offline->OriginOf("PV_UNITS").kind, ValueOrigin::Read);
        const auto from = m_channel->record().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        EXPECT_EQ(sentData(34, from), std::optional(Bytes{0x40, 0x20, 0x00, 0x00}));
        closeAndForget();
    }
}

// A value its sender's record gives another size than the definitions here: one that fits is
// converted as the document enters and written; one that does not is named as kept at once, and
// the download that meets it ends naming it as an entered value not written.
TEST_F(HandedDataSet, AValueOfAnotherSizeIsConvertedOrNamedAsNotWritten) {
    configure();
    struct Case {
        const char* what;
        std::string longTag;
        bool fits;
    };
    const Case cases[] = {{"fits the field here", "FROM A WIDER FIELD", true},
                          {"longer than the field here", std::string(40, 'L'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = uploadedAndOwnDocument([&](const auto& variable) {
            if (variable->name() == "LONG_TAG")
                SetVariableValue(variable, com::Variant(c.longTag));
            if (variable->name() == ParameterListManager::kOriginsVariable)
                SetVariableValue(variable, com::Variant(com::Replace(withoutDeviceBytes(com::CStr(GetVariableValue(variable))),
                                                                     "r|9|32|LONG_TAG;", "e|9|64|LONG_TAG;")));
        });
        const auto offline = m_manager->ParameterListManager();
        const auto logFrom = logSize();
        ASSERT_TRUE(m_manager->SetParameters("", "", text));
        EXPECT_EQ(linesWith("they are kept and not written to the device: LONG_TAG (stored as ASCII 64, now ASCII 32).",
                            logFrom),
                  c.fits ? 0 : 1)
            << logText();
        EXPECT_EQ(offline->OriginOf("LONG_TAG").kind, ValueOrigin::Entered);
        // Handed again, what was named once is not named again.
        ASSERT_TRUE(m_manager->SetParameters("", "", text));
        EXPECT_EQ(linesWith("they are kept and not written to the device", logFrom), c.fits ? 0 : 1) << logText();
        const auto from = m_channel->record().size();
        const auto downloadFrom = logSize();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        const auto longTag = sentData(22, from);
        if (c.fits) {
            ASSERT_TRUE(longTag);
            EXPECT_EQ(std::string(longTag->begin(), longTag->begin() + static_cast<std::ptrdiff_t>(c.longTag.size())),
                      c.longTag);
            expectInOrder({"Download finished D1: True"}, downloadFrom);
        } else {
            EXPECT_FALSE(longTag);
            EXPECT_EQ(linesWith("command 22: LONG_TAG: The value was stored under other definitions", downloadFrom), 1)
                << logText();
            expectInOrder({"Download finished D1: False"}, downloadFrom);
        }
        closeAndForget();
    }
}

// A document of another device, of another type or revision or another of this type: its identity
// replaces none read from the device, whatever its record says, and the user is told the two as
// the data set holds them.
TEST_F(HandedDataSet, AnotherDevicesIdentityIsSaidAndNotTaken) {
    configure();
    struct Case {
        const char* what;
        bool otherType;
        const char* said;
    };
    const Case cases[] = {
        {"another device type and revision", true,
         "another device type or revision: MFR_DEVICE_TYP 5, UNIV_CMD_REV 5, DEVICE_ID_NUMBER 4242; this DTM's device: "
         "MFR_DEVICE_TYP 1, UNIV_CMD_REV 7, DEVICE_ID_NUMBER "},
        {"another device of this type", false, "another device: DEVICE_ID_NUMBER 4242; this DTM's device: DEVICE_ID_NUMBER "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = uploadedAndOwnDocument([&](const auto& variable) {
            if (c.otherType && (variable->name() == "MFR_DEVICE_TYP" || variable->name() == "UNIV_CMD_REV"))
                SetVariableValue(variable, com::Variant(int16_t{5}));
            if (variable->name() == "DEVICE_ID_NUMBER")
                SetVariableValue(variable, com::Variant(int32_t{4242}));
        });
        const auto offline = m_manager->ParameterListManager();
        const std::string id = com::CStr(offline->GetValueByName("DEVICE_ID_NUMBER"));
        const auto logFrom = logSize();
        ASSERT_TRUE(m_manager->SetParameters("", "", text));
        EXPECT_EQ(linesWith(std::string("Message [HART-1]: The document is of ") + c.said + id +
                                ". The identity read from the device was kept.",
                            logFrom),
                  1)
            << logText();
        EXPECT_EQ(linesWith("The device type of this DTM changed", logFrom), 0) << logText();
        for (const auto& [name, held] : std::vector<std::pair<const char*, std::string>>{
                 {"MFR_DEVICE_TYP", "1"}, {"UNIV_CMD_REV", "7"}, {"DEVICE_ID_NUMBER", id}}) {
            EXPECT_EQ(com::CStr(offline->GetValueByName(name)), held) << name;
            EXPECT_EQ(offline->OriginOf(name).kind, ValueOrigin::Read) << name;
        }
        closeAndForget();
    }
}

// What a document cannot change or say twice, and what its record says of a zero: one variable
// given twice with two values is refused naming it (one copy the held value); the device profile
// the device gave stays; a NaN held without an origin, given as entered by the record, is judged as
// any value; a zero the record gives as read is the sender's value and is written.
TEST_F(HandedDataSet, TheDocumentsOwnWordDecidesAndTheDevicesIdentityStays) {
    configure();
    struct Case {
        const char* what;
        std::function<void(ParameterListManager&)> before;
        std::function<void(const std::shared_ptr<fdt::DtmVariable>&)> edit;
        std::vector<std::shared_ptr<fdt::DtmVariable>> added;
        const char* refusal;
        const char* name;
        const char* after;
    };
    const auto setRecord = [](const std::shared_ptr<fdt::DtmVariable>& variable, const std::string& entry) {
        if (variable->name() == ParameterListManager::kOriginsVariable)
            SetVariableValue(variable, com::Variant(com::CStr(GetVariableValue(variable)) + entry));
    };
    const Case cases[] = {
        {"a variable twice, one copy the held value", {}, [](const auto&) {},
         {CreateVariable("DAMP_VALUE", fdt::fdt_float, com::Variant(2.5))},
         "DAMP_VALUE: The document gives it twice, as 1.5 and as 2.5.", "DAMP_VALUE", "1.5"},
        {"another device profile", {},
         [](const auto& variable) {
             if (variable->name() == "DEVICE_PROFILE")
                 SetVariableValue(variable, com::Variant(uint8_t{77}));
         },
         {}, nullptr, "DEVICE_PROFILE", nullptr},
        // Held as no value, the document handed out carries its mark; a frame that puts the
        // NaN back, entered by the record, has it judged.
        {"a NaN held without an origin, given as entered",
         [](ParameterListManager& list) {
             const ParameterListManager::OriginScope none(list, ValueOrigin::None);
             list.SetValueByName("UPPER_RANGE_VALUE", com::Variant(std::nan("")), fdt::fdt_float);
         },
         [&](const auto& variable) {
             setRecord(variable, "e|2|4|UPPER_RANGE_VALUE;");
             if (variable->name() == "UPPER_RANGE_VALUE")
                 SetVariableValue(variable, com::Variant(std::nan("")));
         },
         {}, "UPPER_RANGE_VALUE: The value is not a number (NaN).", "UPPER_RANGE_VALUE", nullptr},
        {"a lower range of 0 the sender read", {},
         [](const auto& variable) {
             if (variable->name() == "LOWER_RANGE_VALUE")
                 SetVariableValue(variable, com::Variant(0.0));
         },
         {}, nullptr, "LOWER_RANGE_VALUE", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        connectDevice(receiverDevice());
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        const auto offline = m_manager->ParameterListManager();
        if (c.before)
            c.before(*offline);
        const std::string held = com::CStr(offline->GetValueByName(c.name));
        const auto origin = offline->OriginOf(c.name).kind;
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        ASSERT_TRUE(converter.Read(unversioned(m_frame->GetParameters("HART-1")), document));
        const auto variables = document->DtmParameter()->Variables()->DtmVariables();
        for (const auto& variable : *variables)
            c.edit(variable);
        for (const auto& variable : c.added)
            variables->Add(variable);
        std::string text;
        ASSERT_TRUE(converter.Write(document, text));
        EXPECT_EQ(m_manager->SetParameters("", "", text), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_NE(m_manager->GetErrorMessage().find(c.refusal), std::string::npos) << m_manager->GetErrorMessage();
        }
        EXPECT_EQ(com::CStr(offline->GetValueByName(c.name)), c.after ? std::string(c.after) : held);
        EXPECT_EQ(offline->OriginOf(c.name).kind, c.refusal || !c.after ? origin : ValueOrigin::Entered);
        const auto from = m_channel->record().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        // The range goes as the sender held it: a lower range of 0 to the upper range of 80.
        if (std::string(c.name) == "LOWER_RANGE_VALUE") {
            EXPECT_EQ(sentData(35, from),
                      std::optional(Bytes{0x39, 0x42, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
        }
        // The NaN is never written.
        if (std::string(c.name) == "UPPER_RANGE_VALUE") {
            EXPECT_EQ(sentData(35, from), std::nullopt);
        }
        closeAndForget();
    }
}

// Every value is judged with its field, whatever the receiver holds: a new DTM and a stored
// instance whose bag held no data set refuse a coded byte's -1 the record gives as entered, a
// number beyond its field, a code beyond its byte and a float beyond any, naming each.
TEST_F(HandedDataSet, AReceiverWithoutADataSetJudgesEachValueWithItsField) {
    configure();
    struct Case {
        const char* name;
        com::Variant value;
        const char* refusal;
    };
    const Case cases[] = {
        {"PV_UNITS", com::Variant(int32_t{-1}), "PV_UNITS: The value -1 does not fit its field of 1 byte (0 to 255)."},
        {"FINAL_ASSY_NUMBER", com::Variant(-4e9), "FINAL_ASSY_NUMBER: The value "},
        {"XFER_FNCT_CODE", com::Variant(int32_t{300}), "XFER_FNCT_CODE: The value 300 does not fit its field"},
        {"DAMP_VALUE", com::Variant(1e300), "DAMP_VALUE: The value "},
    };
    for (const bool stored : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stored ? ", a stored instance without a data set" : ", a new DTM"));
            if (stored)
                m_frame->store().save("HART-1", Main::ProgId, plinth::PropertyBag{});
            connectDevice(receiverDevice());
            const auto offline = m_manager->ParameterListManager();
            const std::string held = com::CStr(offline->GetValueByName(c.name));
            std::shared_ptr<fdt::DtmParameterDocument> document;
            fdt::DtmParameterConverter converter;
            ASSERT_TRUE(converter.Read(m_frame->GetParameters("HART-1"), document));
            std::string type;
            for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables())
                if (variable->name() == c.name) {
                    type = std::to_string(static_cast<int>(GetVariableDataType(variable)));
                    SetVariableValue(variable, c.value);
                }
            // The default data set of an instance that never knew its device type lacks the unit.
            if (type.empty()) {
                const auto shape = m_manager->GenericCommandManager()->DefinedShape(c.name);
                ASSERT_TRUE(shape);
                type = std::to_string(static_cast<int>(shape->dataType));
                document->DtmParameter()->Variables()->DtmVariables()->Add(
                    CreateVariable(c.name, shape->dataType, c.value));
            }
            for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables())
                if (variable->name() == ParameterListManager::kOriginsVariable)
                    SetVariableValue(variable, com::Variant("o1;e|" + type + "|1|" + c.name + ";"));
            std::string text;
            ASSERT_TRUE(converter.Write(document, text));
            EXPECT_FALSE(m_manager->SetParameters("", "", text));
            EXPECT_NE(m_manager->GetErrorMessage().find(c.refusal), std::string::npos) << m_manager->GetErrorMessage();
            EXPECT_EQ(com::CStr(offline->GetValueByName(c.name)), held);
            closeAndForget();
        }
    }
}

// A DTM in front of a HART 5 device, whose revision has no command that writes the long tag, the
// country code or the SI units, meets them entered by every road: a HART 7 device's document
// (SetParameters, Import, SetParameters before the device told the DTM its revision), its own
// stored data set holding one entered (as a build that took such a document stored it), and its
// own data set holding one entered as the download begins. Each
// is named and not held as entered; the damping of 4 beside them is, and the download writes it
// (34) without 22 or 513, and ends True.
TEST_F(HandedDataSet, WhatTheDevicesRevisionCannotWriteIsNamedAndTheRestTaken) {
    configure();
    enum class Way { SetParameters, Import, BeforeTheDevice, Stored, Held };
    struct Case {
        const char* name;
        Way way;
        // The message that names the values, and the values it names.
        const char* said;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"SetParameters", Way::SetParameters, "These values of the document were not taken; the rest of it was: ",
         {"LONG_TAG", "COUNTRY_CODE", "SI_UNITS"}},
        {"Import", Way::Import, "These values of the document were not taken; the rest of it was: ",
         {"LONG_TAG", "COUNTRY_CODE", "SI_UNITS"}},
        {"SetParameters before the device told its revision", Way::BeforeTheDevice,
         "The data set holds values its device cannot hold; each is held as no value and left out of the download: ",
         {"LONG_TAG", "COUNTRY_CODE", "SI_UNITS"}},
        {"a stored data set", Way::Stored, "The stored data set holds values their variables cannot take; ",
         {"LONG_TAG"}},
        {"the data set at the download", Way::Held,
         "The data set holds values its device cannot hold; each is held as no value and left out of the download: ",
         {"LONG_TAG"}},
    };
    frame::SimulatedHartProfile hart7;
    hart7.damping = 4;
    hart7.lowerRange = 10;
    hart7.upperRange = 80;
    hart7.longTag = "SENDER";
    hart7.countryCode = "DE";
    frame::SimulatedHartProfile hart5 = receiverDevice();
    hart5.revision = 5;
    const auto upload = [&](const frame::SimulatedHartProfile& device) {
        connectDevice(device);
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
    };
    // The HART 5 DTM's own values entered: the long tag no command of its revision writes.
    const auto enterOwn = [&] {
        const auto offline = m_manager->ParameterListManager();
        offline->SetValueByName("LONG_TAG", com::Variant(std::string("ENTERED")), fdt::fdt_ascii);
        offline->SetValueByName("DAMP_VALUE", com::Variant(4.0f), fdt::fdt_float);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document;
        if (c.way == Way::SetParameters || c.way == Way::Import || c.way == Way::BeforeTheDevice) {
            upload(hart7);
            document = c.way == Way::Import ? m_manager->Export() : m_frame->GetParameters("HART-1");
            closeAndForget();
        } else if (c.way == Way::Stored) {
            upload(hart5);
            enterOwn();
            document = m_manager->GetPersistentParameters();
            closeAndForget();
            storeDataSet(document);
        }
        const auto logFrom = logSize();
        if (c.way == Way::Stored) {
            connectDevice(hart5);
        } else if (c.way == Way::BeforeTheDevice) {
            connectDevice(hart5);
            EXPECT_TRUE(m_manager->SetParameters("", "", document));
        } else {
            upload(hart5);
            if (c.way == Way::Held) {
                enterOwn();
            } else {
                EXPECT_TRUE(c.way == Way::Import ? m_manager->Import(document)
                                                 : m_manager->SetParameters("", "", document));
            }
        }
        m_log.sync();
        const auto offline = m_manager->ParameterListManager();
        EXPECT_EQ(offline->OriginOf("DAMP_VALUE").kind, ValueOrigin::Entered);
        const auto from = m_channel->record().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        EXPECT_EQ(linesWith(c.said, logFrom), 1) << logText();
        for (const auto& name : c.named) {
            EXPECT_EQ(linesWith(name + ": No command of the device's revision (HART 5) writes it.", logFrom), 1)
                << logText();
            EXPECT_NE(offline->OriginOf(name).kind, ValueOrigin::Entered) << name;
        }
        EXPECT_EQ(sentData(34, from), (Bytes{0x40, 0x80, 0x00, 0x00}));
        EXPECT_EQ(sentData(22, from), std::nullopt);
        EXPECT_EQ(sentData(31, from), std::nullopt);
        EXPECT_EQ(linesWith("Function finished D1: True", logFrom), 1) << logText();
        EXPECT_EQ(linesWith("The download sent nothing", logFrom), 0) << logText();
        closeAndForget();
    }
}

// A device's own texts that read "-/-" are its values: the stored data set opens with them as
// read, and a download writes them as the texts they are beside the tag entered offline. The
// mark entered by a user (a record edited by hand) is refused as the set opens, by name.
TEST_F(HandedDataSet, ADevicesOwnMarkIsItsValueWhileAnEnteredMarkIsRefused) {
    configure();
    frame::SimulatedHartProfile profile = receiverDevice();
    profile.tag = "-/-";
    profile.descriptor = "-/-";
    profile.message = "-/-";
    profile.longTag = "-/-";
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "entered" : "read");
        connectDevice(profile);
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        std::string stored = withoutDeviceBytes(m_manager->GetPersistentParameters());
        ASSERT_NE(stored.find("r|9|32|LONG_TAG;"), std::string::npos);
        if (entered)
            stored = com::Replace(stored, "r|9|32|LONG_TAG;", "e|9|32|LONG_TAG;");
        closeAndForget();
        const auto logFrom = openStored(stored, profile);
        const auto offline = m_manager->ParameterListManager();
        EXPECT_EQ(linesWith("The stored data set holds values their variables cannot take", logFrom), entered ? 1 : 0)
            << logText();
        EXPECT_EQ(linesWith("LONG_TAG: \"-/-\" is the mark of no value, never a value.", logFrom), entered ? 1 : 0)
            << logText();
        for (const char* name : {"TAG", "DESCRIPTOR", "MESSAGE"}) {
            EXPECT_EQ(offline->OriginOf(name).kind, ValueOrigin::Read) << name;
            EXPECT_EQ(com::Trim(com::CStr(offline->GetValueByName(name))), "-/-") << name;
        }
        EXPECT_EQ(offline->OriginOf("LONG_TAG").kind, entered ? ValueOrigin::None : ValueOrigin::Read);

        offline->SetValueByName("TAG", com::Variant(std::string("NEWTAG")), fdt::fdt_packedAscii);
        const auto from = m_channel->record().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        EXPECT_EQ(linesWith("Function finished D1: True", logFrom), 1) << logText();
        EXPECT_EQ(device().profile().tag, "NEWTAG");
        EXPECT_EQ(com::Trim(device().profile().descriptor), "-/-");
        EXPECT_EQ(sentData(22, from).has_value(), !entered) << "the long tag read goes back as read";
        if (!entered) {
            EXPECT_EQ(sentData(22, from), (Bytes{'-', '/', '-', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        }
        closeAndForget();
    }
}


// A stored data set whose polling address lies outside HART's (a file of an older build) opens
// naming it and why the DTM will not connect, once; a stored address of HART's is not named.
TEST_F(HandedDataSet, AStoredPollingAddressOutsideHartsIsNamedAsTheSetOpens) {
    configure();
    const std::string said = "The DTM connects to no device until it is given another polling address.";
    for (const int address : {70, 255, 63}) {
        SCOPED_TRACE(address);
        connectDevice(receiverDevice());
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        ASSERT_TRUE(converter.Read(m_manager->GetPersistentParameters(), document));
        closeAndForget();
        bool edited = false;
        for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables())
            if (variable->name() == "POLL_ADDR") {
                SetVariableValue(variable, com::Variant(static_cast<uint8_t>(address)));
                edited = true;
            }
        ASSERT_TRUE(edited);
        std::string stored;
        ASSERT_TRUE(converter.Write(document, stored));
        const auto logFrom = openStored(stored, receiverDevice());
        const std::string named =
            "POLL_ADDR: The polling address " + std::to_string(address) + " lies outside 0 to 63. " + said;
        EXPECT_EQ(linesWith(named, logFrom), address > 63 ? 1 : 0) << logText();
        EXPECT_EQ(linesWith(said, logFrom), address > 63 ? 1 : 0) << logText();
        closeAndForget();
    }
}

// A document that names no version of this session (one kept from before, a file) is read by its
// record: a value it gives no origin (its sender held none there) replaces no value held here and
// is named as not taken; where the DTM holds none it is entered, whatever it looks like: a 0 for a
// code whose mark is -1, a blank text. What the DTM hands for a value it holds none of enters nothing.
TEST_F(HandedDataSet, ADocumentWithoutAVersionIsReadByItsRecordAndWhatItDoesNotTakeIsNamed) {
    configure();
    const std::string notTaken = "These values of the document, which its record says its sender held no value of, "
                                 "were not taken over the values the DTM holds: ";
    struct Case {
        const char* name;
        bool uploadedSince;
        const char* message;
        int16_t transferFunction;
        const char* messageHeld;
        int16_t transferFunctionHeld;
        ValueOrigin::Kind messageOrigin;
        const char* told;
    };
    using K = ValueOrigin::Kind;
    const Case cases[] = {
        {"a typed text over a value read since", true, "USER TYPED MSG", -1, "SIMULATED HART DEVICE", 0, K::Read,
         "MESSAGE."},
        {"a typed text where none is held", false, "USER TYPED MSG", -1, "USER TYPED MSG", -1, K::Entered, nullptr},
        {"a blank text and a 0 where none is held", false, "", 0, "", 0, K::Entered, nullptr},
        {"the marks handed, unchanged", false, "-/-", -1, "-/-", -1, K::None, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connectDevice(receiverDevice());
        const auto offline = m_manager->ParameterListManager();
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        ASSERT_TRUE(converter.Read(unversioned(m_frame->GetParameters("HART-1")), document));
        for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables()) {
            if (variable->name() == "MESSAGE")
                SetVariableValue(variable, com::Variant(std::string(c.message)));
            if (variable->name() == "XFER_FNCT_CODE")
                SetVariableValue(variable, com::Variant(c.transferFunction));
        }
        std::string text;
        ASSERT_TRUE(converter.Write(document, text));
        if (c.uploadedSince) {
            ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
            waitUntilIdle();
        }
        const auto logFrom = logSize();
        ASSERT_TRUE(m_manager->SetParameters("", "", text)) << m_manager->GetErrorMessage();
        m_log.sync();
        EXPECT_EQ(com::RTrim(com::CStr(offline->GetValueByName("MESSAGE"))), c.messageHeld);
        EXPECT_EQ(offline->OriginOf("MESSAGE").kind, c.messageOrigin);
        EXPECT_EQ(com::CInt(offline->GetValueByName("XFER_FNCT_CODE")), c.transferFunctionHeld);
        EXPECT_EQ(linesWith(notTaken + (c.told ? c.told : ""), logFrom), c.told ? 1 : 0) << logText();
        EXPECT_EQ(linesWith("were not taken", logFrom), c.told ? 1 : 0) << logText();
        closeAndForget();
    }
}

// A long tag holding a control code and a code ISO Latin-1 has no character for is held as the
// device sent it: the stored data set holds it and opens again with it as read, it is shown by its
// codes, and a download writes the very bytes back.
TEST_F(HandedDataSet, ADeviceTextWithCodesWithoutACharacterIsStoredAndWrittenAsSent) {
    configure();
    frame::SimulatedHartProfile profile = receiverDevice();
    profile.longTag = "A\x01" "B\xC2\x85" "C";
    connectDevice(profile);
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const std::string stored = m_manager->GetPersistentParameters();
    closeAndForget();
    const auto logFrom = openStored(stored, profile);
    const auto offline = m_manager->ParameterListManager();
    EXPECT_EQ(linesWith("The stored data set holds values their variables cannot take", logFrom), 0) << logText();
    EXPECT_EQ(offline->OriginOf("LONG_TAG").kind, ValueOrigin::Read);
    EXPECT_EQ(ShownParameterText(*offline, "LONG_TAG"), "AU+0001BU+0085C");
    offline->SetValueByName("TAG", com::Variant(std::string("NEWTAG")), fdt::fdt_packedAscii);
    const auto from = m_channel->record().size();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    EXPECT_EQ(linesWith("Function finished D1: True", logFrom), 1) << logText();
    Bytes longTag{'A', 0x01, 'B', 0x85, 'C'};
    longTag.resize(32, 0);
    EXPECT_EQ(sentData(22, from), longTag);
    closeAndForget();
}

// A DTM that never met its device and knows no device type takes the one a document gives, and
// says so as the document is taken, not only at the download.
TEST_F(HandedDataSet, ADeviceTypeADocumentGivesIsSaidAsItIsTaken) {
    configure();
    const std::string document = sent(Road::SetParameters);
    connectDevice(receiverDevice());
    const auto offline = m_manager->ParameterListManager();
    ASSERT_EQ(com::CLng(offline->GetValueByName("MFR_DEVICE_TYP")), 0) << "a DTM of no device type yet";
    const auto logFrom = logSize();
    ASSERT_TRUE(m_manager->SetParameters("", "", document)) << m_manager->GetErrorMessage();
    m_log.sync();
    EXPECT_EQ(linesWith("Message [HART-1]: The document gave this DTM, which knew no device type yet, its device type: "
                        "MFR_ID 250, MFR_DEVICE_TYP " +
                            com::CStr(offline->GetValueByName("MFR_DEVICE_TYP")) + ".",
                        logFrom),
              1)
        << logText();
    EXPECT_EQ(com::CLng(offline->GetValueByName("MFR_ID")), 250);
    closeAndForget();
}

} // namespace
} // namespace PandevDtm::test
