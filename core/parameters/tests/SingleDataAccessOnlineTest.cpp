// The frame's single data access from end to end: the DTM's own data access chooses the HART
// commands, the parent channel carries them to the simulated device, and the frame gets one
// answer per request with the device's values, or with failures when the data access ends the
// request early.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/device/tests/DeclaredVariable.h"
#include "core/dtm/PandevTools.h"
#include "core/parameters/tests/FrameItemLists.h"

#include "com/Strings.h"
#include "fdt/NumberData.h"
#include "os/Files.h"
#include "support/TestContainer.h"
#include "xml/HexBinary.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// The device type's own settings, each written by a command of its own and open to the frame.
const std::string kSettingCommands = R"(<?xml version="1.0" encoding="UTF-8"?>
<FDT xmlns="x-schema:PandevCommandSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml" hartRevision="7">
<HARTCommand commandNumber="129" commandExtension="0" commandType="write"><Request><ParameterName name="DS_BYTE"/></Request><Response><ParameterName name="DS_BYTE"/></Response></HARTCommand>
<HARTCommand commandNumber="130" commandExtension="0" commandType="write"><Request><ParameterName name="DS_FLOAT"/></Request><Response><ParameterName name="DS_FLOAT"/></Response></HARTCommand>
<HARTCommand commandNumber="131" commandExtension="0" commandType="write"><Request><ParameterName name="DS_TEXT"/></Request><Response><ParameterName name="DS_TEXT"/></Response></HARTCommand>
<HARTCommand commandNumber="132" commandExtension="0" commandType="write"><Request><ParameterName name="DS_NAME"/></Request><Response><ParameterName name="DS_NAME"/></Response></HARTCommand>
<HARTCommand commandNumber="133" commandExtension="0" commandType="write"><Request><ParameterName name="DS_U3"/></Request><Response><ParameterName name="DS_U3"/></Response></HARTCommand>
<CmdParameter fdt:id="DS_BYTE" fdt:dataType="unsigned" size="1" opc="1" persistent="1"><ParameterName name="DS_BYTE"/></CmdParameter>
<CmdParameter fdt:id="DS_FLOAT" fdt:dataType="float" size="4" opc="1" persistent="1"><ParameterName name="DS_FLOAT"/></CmdParameter>
<CmdParameter fdt:id="DS_TEXT" fdt:dataType="packedAscii" size="6" opc="1" persistent="1"><ParameterName name="DS_TEXT"/></CmdParameter>
<CmdParameter fdt:id="DS_U3" fdt:dataType="unsigned" size="3" opc="1" persistent="1"><ParameterName name="DS_U3"/></CmdParameter>
<CmdParameter fdt:id="DS_NAME" fdt:dataType="ascii" size="8" opc="1" persistent="1"><ParameterName name="DS_NAME"/></CmdParameter>
</FDT>
)";

// An item whose value declares the data type: a number as a number, a text as a text.
std::shared_ptr<fdt::Item> declaredItem(const std::string& id, fdt::Fdt_dataType declared, const com::Variant& value) {
    auto item = std::make_shared<fdt::Item>();
    item->setId(id);
    item->setValue(declaredVariable(id, declared, value)->Value()->XML_Variant());
    return item;
}

class SingleDataAccessOnline : public OnlineEngineTest {
protected:
    // The transactions the device received from the record's entry on: "command: data in hex".
    std::vector<std::string> sentSince(std::size_t from) const {
        std::vector<std::string> sent;
        const auto& record = m_channel->record();
        for (auto entry = record.begin() + static_cast<std::ptrdiff_t>(std::min(from, record.size()));
             entry != record.end(); ++entry) {
            if (entry->kind != frame::ParentChannel::Request::Transaction || entry->isAnswer || !entry->accepted)
                continue;
            fdt::HARTCommDocument document;
            EXPECT_TRUE(fdt::HARTCommXml().LoadXML(entry->text, document)) << entry->text;
            if (document.transactionRequest)
                sent.push_back(std::to_string(document.transactionRequest->commandNumber) + ": " +
                               (document.transactionRequest->data ? xml::hexEncode(*document.transactionRequest->data)
                                                                  : std::string()));
        }
        return sent;
    }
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
    // The tag is not open to OPC: the frame's single data access offers no item of its id, so it
    // answers the request failed, naming the item, and sends nothing.
    ASSERT_TRUE(m_main->WriteRequest("w1", "app", itemsById({idOf("TAG")}, "NEWTAG")));
    EXPECT_TRUE(testenv::loop().waitUntil([&] { return !answers().empty(); }, kWaitMs));
    const auto all = answers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().kind, "Write response w1");
    const auto& items = *all.front().items;
    ASSERT_EQ(items.Count(), 1);
    const auto error = items.Item(1)->CommunicationError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCode(), 7);
    EXPECT_EQ(error->description(), idOf("TAG") + ": The DTM offers no item of this id.");
    EXPECT_FALSE(items.Item(1)->Value());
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

// Whatever data type an item's value declares, the value is judged against its field: one that
// converts exactly is written as the field's bytes of that value, any other is refused naming
// the field and why in the judge's words, and nothing of its command is sent.
TEST_F(SingleDataAccessOnline, AWrittenValueIsJudgedAgainstItsFieldWhateverTypeItDeclares) {
    std::filesystem::create_directories(projectFolder());
    os::writeFile(projectFolder() / "250_1_1_9_cmd.xml", kSettingCommands);
    // The upload finds the device type, whose own definitions it loads.
    uploadAndStayConnected();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* id;
        fdt::Fdt_dataType declared;
        com::Variant value;
        const char* sent;    // the request of the value written
        const char* refusal; // else the judge's words
    } cases[] = {
        {"DS_FLOAT", fdt::fdt_double, 2.5, "130: 40200000", nullptr},
        {"DS_FLOAT", fdt::fdt_double, nan, nullptr, "DS_FLOAT: The value is not a number (NaN)."},
        {"DS_FLOAT", fdt::fdt_double, inf, nullptr, "DS_FLOAT: The value is infinity, which is no number a user can enter."},
        {"DS_FLOAT", fdt::fdt_double, 1e39, nullptr, "DS_FLOAT: The value 1E+39 does not fit a single-precision float."},
        {"DS_FLOAT", fdt::fdt_double, 1e-50, nullptr, "DS_FLOAT: The value 1E-50 does not fit a single-precision float."},
        {"DS_FLOAT", fdt::fdt_float, -1e-50, nullptr, "DS_FLOAT: The value -1E-50 does not fit a single-precision float."},
        {"DS_FLOAT", fdt::fdt_double, 1e-45, "130: 00000001", nullptr},
        {"DS_FLOAT", fdt::fdt_double, -0.0, "130: 80000000", nullptr},
        {"DS_BYTE", fdt::fdt_float, 32.5, nullptr, "DS_BYTE: The value 32.5 is not a whole number."},
        {"DS_BYTE", fdt::fdt_double, 32.0, "129: 20", nullptr},
        {"DS_U3", fdt::fdt_double, 12.6, nullptr, "DS_U3: The value 12.6 is not a whole number."},
        {"DS_U3", fdt::fdt_int, 70000, "133: 011170", nullptr},
        {"DS_U3", fdt::fdt_ascii, "12", nullptr, "DS_U3: The value \"12\" is a text; its field holds a number."},
        {"DS_TEXT", fdt::fdt_float, 12, nullptr, "DS_TEXT: The value 12 is a number; its field holds a text."},
        {"DS_TEXT", fdt::fdt_dataType_Ndef, "ABC", "131: 0420E0820820", nullptr},
        {"DS_NAME", fdt::fdt_ascii, "A\tB", nullptr,
         "DS_NAME: The character U+0009 has no place in the field's character set (Windows-1252)."},
        {"DS_NAME", fdt::fdt_packedAscii, "A\u20ACB", "132: 4180420000000000", nullptr},
        {"DS_NAME", fdt::fdt_unsigned, 12, nullptr, "DS_NAME: The value 12 is a number; its field holds a text."},
        {"DS_TEXT", fdt::fdt_ascii, "A\u20ACB", nullptr, "DS_TEXT: The character \"\u20AC\" is not in packed ASCII"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string invokeId = "w" + std::to_string(++number);
        SCOPED_TRACE(invokeId + " " + c.id);
        const auto from = m_channel->record().size();
        const auto answered = answers().size();
        ASSERT_TRUE(m_main->WriteRequest(invokeId, "app", itemList({declaredItem(c.id, c.declared, c.value)})));
        ASSERT_TRUE(testenv::loop().waitUntil([&] { return answers().size() > answered; }, kWaitMs));
        waitUntilIdle(false);
        const auto sent = sentSince(from);
        const auto items = answers().back().items;
        ASSERT_EQ(items->Count(), 1);
        const auto error = items->Item(1)->CommunicationError();
        if (c.sent) {
            EXPECT_EQ(sent, std::vector<std::string>{c.sent});
            continue;
        }
        EXPECT_TRUE(sent.empty()) << sent.front();
        ASSERT_TRUE(error);
        EXPECT_NE(error->description().find(c.refusal), std::string::npos) << error->description();
    }
}

// A device that implements the settings answers a write of a text with blanks, a letter beyond ASCII
// and its own "-/-" with the text it holds: the answer, the data set (as read) and the device's
// bytes all hold the text written.
TEST_F(SingleDataAccessOnline, AWrittenTextIsAnsweredAndHeldAsTheDeviceHoldsIt) {
    std::filesystem::create_directories(projectFolder());
    os::writeFile(projectFolder() / "250_1_1_9_cmd.xml", kSettingCommands);
    frame::SimulatedHartProfile profile;
    profile.settings.answered = true;
    uploadAndStayConnected(profile);
    const struct {
        std::string text;
        const char* sent;
    } cases[] = {
        {"A B", "132: 4120420000000000"},
        {" K\u00FChler", "132: 204BFC686C657200"},
        {"-/-", "132: 2D2F2D0000000000"},
        {"\u20AC 1", "132: 8020310000000000"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string invokeId = "t" + std::to_string(++number);
        SCOPED_TRACE(c.text);
        const auto from = m_channel->record().size();
        const auto answered = answers().size();
        ASSERT_TRUE(m_main->WriteRequest(invokeId, "app", itemList({declaredItem("DS_NAME", fdt::fdt_ascii, c.text)})));
        ASSERT_TRUE(testenv::loop().waitUntil([&] { return answers().size() > answered; }, kWaitMs));
        waitUntilIdle(false);
        EXPECT_EQ(sentSince(from), std::vector<std::string>{c.sent});
        const auto items = answers().back().items;
        ASSERT_EQ(items->Count(), 1);
        EXPECT_FALSE(items->Item(1)->CommunicationError());
        ASSERT_TRUE(items->Item(1)->Value() && items->Item(1)->Value()->StringData());
        EXPECT_EQ(items->Item(1)->Value()->StringData()->text(), c.text);
        EXPECT_EQ(offline(m_main)->OriginOf("DS_NAME").kind, ValueOrigin::Read);
        EXPECT_EQ(com::CStr(offline(m_main)->GetValueByName("DS_NAME")), c.text);
        // Held as the device answered, and still the client's work for the store.
        const auto readHere = offline(m_main)->DeviceReadNames();
        EXPECT_EQ(std::count(readHere.begin(), readHere.end(), "DS_NAME"), 0);
        EXPECT_EQ(xml::hexEncode(device().profile().settings.name), std::string(c.sent).substr(5));
    }
}

// Each item of a write is answered, once, with what became of it, in words that name it: an item
// the DTM does not offer, and one the request names twice (which of its values is meant no one can
// say), are refused and nothing of them is sent while the others go; a command the device does not
// implement is said so, and an item not sent because an earlier command failed is said so too. An
// item whose command cannot be packed (a character its field's set lacks) keeps back only that
// command: it is answered with its own refusal, in the words it has alone, beside any other such
// item, and the items of the other commands go.
TEST_F(SingleDataAccessOnline, EachItemOfAWriteIsAnsweredWithWhatBecameOfIt) {
    std::filesystem::create_directories(projectFolder());
    // DS_BYTE by the polling address command, which the device implements; the others by commands
    // it does not.
    std::string definitions = kSettingCommands;
    definitions.replace(definitions.find("commandNumber=\"129\""), 19, "commandNumber=\"6\"");
    os::writeFile(projectFolder() / "250_1_1_9_cmd.xml", definitions);
    // The heading of a refusal before sending, as the DTM's texts give it.
    const auto texts = root().path() / "bin" / "PandevResources" / "9.xml";
    std::string held = os::readFile(texts);
    held.insert(held.rfind("</Resources>"), "<Text id=\"1991\">Nothing was sent:</Text>");
    os::writeFile(texts, held);
    uploadAndStayConnected();
    const auto number = [](const char* id, double value) { return declaredItem(id, fdt::fdt_double, value); };
    // Of the fields' own types: the packing judges them.
    const auto text = [](const char* value) { return declaredItem("DS_TEXT", fdt::fdt_packedAscii, value); };
    const auto name = [](const char* value) { return declaredItem("DS_NAME", fdt::fdt_ascii, value); };
    const char* const textRefused =
        "Nothing was sent: command 131: DS_TEXT: The character \"\u20AC\" is not in packed ASCII (blank to \"_\", "
        "letters of either case).";
    const char* const nameRefused = "Nothing was sent: command 132: DS_NAME: The character \"\u2192\" has no code in "
                                    "the device's character set (Windows-1252).";
    struct Answer {
        const char* id;
        const char* said; // the error's words; nothing for a value written
    };
    const struct {
        const char* what;
        std::vector<std::shared_ptr<fdt::Item>> items;
        std::vector<std::string> sent;
        std::vector<Answer> answers;
    } cases[] = {
        {"one item twice", {number("DS_BYTE", 0), number("DS_BYTE", 5)}, {},
         {{"DS_BYTE", "DS_BYTE: The item is named more than once in the request; none of its values was sent."}}},
        {"one item twice beside another", {number("DS_FLOAT", 1), number("DS_BYTE", 0), number("ds_float ", 2)},
         {"6: 00"},
         {{"DS_FLOAT", "DS_FLOAT: The item is named more than once in the request; none of its values was sent."},
          {"DS_BYTE", nullptr}}},
        {"an unknown item", {number("NOSUCH", 1)}, {}, {{"NOSUCH", "NOSUCH: The DTM offers no item of this id."}}},
        {"an unknown item beside a known one", {number("DS_BYTE", 0), number("NOSUCH", 1)}, {"6: 00"},
         {{"NOSUCH", "NOSUCH: The DTM offers no item of this id."}, {"DS_BYTE", nullptr}}},
        {"an item behind a command the device does not implement", {number("DS_FLOAT", 2), number("DS_U3", 7)},
         {"130: 40000000"},
         {{"DS_FLOAT", "DS_FLOAT: The device does not implement command 130."},
          {"DS_U3", "DS_U3: Command 133 was not sent after command 130 failed."}}},
        {"a text item with a character packed ASCII lacks", {text("a\u20AC")}, {}, {{"DS_TEXT", textRefused}}},
        {"a name item with a character the code page lacks", {name("AB\u2192")}, {}, {{"DS_NAME", nameRefused}}},
        {"two items each with a character its field lacks", {name("AB\u2192"), text("a\u20AC")}, {},
         {{"DS_NAME", nameRefused}, {"DS_TEXT", textRefused}}},
        {"an item with a character its field lacks beside one written", {text("a\u20AC"), number("DS_BYTE", 0)},
         {"6: 00"}, {{"DS_TEXT", textRefused}, {"DS_BYTE", nullptr}}},
        {"an item with a character its field lacks before others",
         {name("AB\u20AC"), text("a\u20AC"), number("DS_U3", 7)},
         {"132: 4142800000000000"},
         {{"DS_TEXT", textRefused},
          {"DS_NAME", "DS_NAME: The device does not implement command 132."},
          {"DS_U3", "DS_U3: Command 133 was not sent after command 132 failed."}}},
    };
    int request = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string invokeId = "e" + std::to_string(++request);
        const auto from = m_channel->record().size();
        const auto answered = answers().size();
        ASSERT_TRUE(m_main->WriteRequest(invokeId, "app", itemList(c.items)));
        ASSERT_TRUE(testenv::loop().waitUntil([&] { return answers().size() > answered; }, kWaitMs));
        waitUntilIdle(false);
        EXPECT_EQ(sentSince(from), c.sent);
        const auto all = answers();
        ASSERT_EQ(all.size(), answered + 1);
        const auto& items = *all.back().items;
        ASSERT_EQ(items.Count(), static_cast<long>(c.answers.size())) << "each item once";
        for (const auto& expected : c.answers) {
            SCOPED_TRACE(expected.id);
            std::shared_ptr<fdt::Item> item;
            for (const auto& each : items)
                if (com::equalsNoCase(com::Trim(each->id()), expected.id))
                    item = each;
            ASSERT_TRUE(item);
            const auto error = item->CommunicationError();
            if (!expected.said) {
                EXPECT_FALSE(error) << error->description();
                EXPECT_TRUE(item->Value());
                continue;
            }
            ASSERT_TRUE(error);
            EXPECT_EQ(error->description(), expected.said);
            EXPECT_FALSE(item->Value());
        }
    }
}

// Offline, two writes wait for one connect: the first's value is of its field's own type, which
// only the packing refuses, so its request is the first the answered connect meets and cannot
// be packed. It ends the first write alone: the second write's command goes and is answered.
TEST_F(SingleDataAccessOnline, AWriteThatCannotBePackedOnAConnectJustAnsweredEndsAloneAndTheNextGoes) {
    std::filesystem::create_directories(projectFolder());
    os::writeFile(projectFolder() / "250_1_1_9_cmd.xml", kSettingCommands);
    configure();
    frame::SimulatedHartProfile profile;
    profile.settings.answered = true;
    connectDevice(profile);
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto from = m_channel->record().size();
    ASSERT_TRUE(m_main->WriteRequest("p1", "app", itemList({declaredItem("DS_TEXT", fdt::fdt_packedAscii, "a\u20AC")})));
    ASSERT_TRUE(m_main->WriteRequest("p2", "app", itemList({declaredItem("DS_BYTE", fdt::fdt_unsigned, 5)})));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return answers().size() >= 2; }, kWaitMs))
        << "the write behind the one that cannot be packed is never answered";
    // The data access keeps its connection.
    waitUntilIdle(false);
    EXPECT_EQ(sentSince(from), std::vector<std::string>{"129: 05"});
    const auto all = answers();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, "Write response p1");
    ASSERT_EQ(all[0].items->Count(), 1);
    const auto refused = all[0].items->Item(1)->CommunicationError();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->description().find("command 131: DS_TEXT: The character \"\u20AC\" is not in packed ASCII"),
              std::string::npos)
        << refused->description();
    EXPECT_EQ(all[1].kind, "Write response p2");
    ASSERT_EQ(all[1].items->Count(), 1);
    EXPECT_FALSE(all[1].items->Item(1)->CommunicationError());
    EXPECT_EQ(device().profile().settings.byte, 5);
}

// A command the device refuses ends every data access request still queued: each item their
// commands left in the queue were to answer is answered with the command not sent and the one
// that failed, in the request of the failed command and in one behind it, never as an internal
// error. The failed command itself, queued for the request behind, is answered with its failure.
TEST_F(SingleDataAccessOnline, ItemsAFailedCommandCutsOffAreAnsweredWithWhy) {
    frame::SimulatedHartProfile profile;
    profile.scriptedFaults.push_back(frame::HartFault::responseCode(16, 2)); // access restricted
    uploadAndStayConnected(profile);
    const auto from = m_channel->record().size();
    const auto answered = answers().size();
    ASSERT_TRUE(m_main->ReadRequest("r1", "app", itemsById({idOf("PV_PER_RANGE"), idOf("DEV_VAR_VAL_SLOT0")})));
    ASSERT_TRUE(m_main->ReadRequest("r2", "app", itemsById({idOf("PV"), idOf("PV_PER_RANGE")})));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return answers().size() >= answered + 2; }, kWaitMs));
    waitUntilIdle(false);
    EXPECT_EQ(sentSince(from), std::vector<std::string>{"2: "});
    const auto all = answers();
    ASSERT_EQ(all.size(), answered + 2);
    const struct {
        std::size_t answer;
        const char* id;
        const char* said; // the error's words; nothing for the failed command's own failure
    } expected[] = {
        {0, "PV_PER_RANGE", nullptr},
        {0, "DEV_VAR_VAL_SLOT0", "DEV_VAR_VAL_SLOT0: Command 9 was not sent after command 2 failed."},
        {1, "PV", "PV: Command 3 was not sent after command 2 failed."},
        {1, "PV_PER_RANGE", nullptr},
    };
    std::vector<std::string> failures;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const auto& answer = all[answered + e.answer];
        EXPECT_EQ(answer.kind, e.answer == 0 ? "Read response r1" : "Read response r2");
        std::shared_ptr<fdt::Item> item;
        for (const auto& each : *answer.items)
            if (each->id() == idOf(e.id))
                item = each;
        ASSERT_TRUE(item);
        const auto error = item->CommunicationError();
        ASSERT_TRUE(error);
        EXPECT_FALSE(item->Value());
        EXPECT_NE(error->description(), "Internal Error");
        if (e.said) {
            EXPECT_EQ(error->description(), e.said);
        } else {
            failures.push_back(error->description());
        }
    }
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1], failures[0]);
}

} // namespace
} // namespace PandevDtm::test
