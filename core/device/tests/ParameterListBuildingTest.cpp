/*
 * Drives a parameter list through its public calls and checks what it holds, hands out, records
 * and frees. The fixture gives a test a list that is already initialized; command and parameter
 * elements are then parsed and merged into it, and values are set by name or from a list of
 * variables. The results show up in the list's entries, its pending audit-trail records, its
 * change event and its trace lines. The later tests compare object identities, live-object counts
 * and the list's shapes to prove that lists of one device type share definitions and make
 * variables late. Initialize has to come first and once, while definitions and values may follow
 * in either order.
 */
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "CommandDefinitionFile.h"
#include "core/dtm/tests/DtmTestEnvironment.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/Trace.h"

#include "PandevCommand/CXML_FDT.h"
#include "com/Conversions.h"
#include "fdt/AuditTrailDocument.h"
#include "os/Debugger.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using Names = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Keeps the order of the collection, so a comparison with a Names literal checks the sequence as
// well as the membership.
Names namesOf(const fdt::DtmVariableList& variables) {
    Names names;
    for (const auto& variable : variables)
        names.push_back(variable->name());
    return names;
}

// Returns the keys in the order the list holds the commands; a key is the command number, a dash
// and the extension, so command(128, "7", ...) gives "128-7". The collection counts from 1. The
// result of the lookup is used unchecked, so the name must be one the list knows.
Names commandKeys(ParameterListManager& list, std::string_view name) {
    const auto commands = list.CommandsForVariableName(name);
    Names keys;
    for (long i = 1; i <= commands->Count(); ++i)
        keys.push_back(commands->KeyOf(i));
    return keys;
}

// GoogleTest builds a new fixture for each test, so a test starts with a list holding the nine
// internal variables and no definitions.
class ParameterListBuildingTest : public ::testing::Test {
protected:
    // The list is declared further down but has its own initializer, which runs before this body,
    // so it exists when it is used here.
    ParameterListBuildingTest() { list->Initialize(std::make_shared<xml::SchemaCache>()); }

    // May be called repeatedly on the one list: later definitions add to those already there. The
    // root is released on return, so whatever the list needs of it afterwards it must hold itself.
    void define(std::string_view elements) {
        const auto root = test::loadDefinitions(elements);
        list->SetCommandParameter(root, root->CmdParameter());
    }
    // Find returns a pointer to the stored shared pointer, or null when the name has no record.
    // Both cases become one shared pointer, which a test can assert on before it reads the record.
    std::shared_ptr<fdt::AuditTrailParameterChange> pending(std::string_view name) {
        const auto* record = list->AuditTrailEntries()->Find(name);
        return record ? *record : nullptr;
    }

    std::shared_ptr<ParameterListManager> list = std::make_shared<ParameterListManager>();
};

// Pins the order, keys, attributes and starting values of the internal variables, and that
// initializing twice fails.
TEST_F(ParameterListBuildingTest, InitializeCreatesTheNineInternalVariablesInOrder) {
    struct Row {
        const char* name;
        fdt::Fdt_dataType type;
        const char* id;
        const char* descriptor;
        int16_t size;
        bool opc, persistent, readAccess;
    };
    // The rows stand in the order of the collection. The first six are persistent and closed to
    // reading; the three response bytes are the reverse, and are also the ones marked opc.
    const Row rows[] = {
        {"ZEB_DEVICE_UPLOAD", fdt::fdt_byte, "", "", 0, false, true, false},
        {"POLL_ADDR", fdt::fdt_byte, "", "POLL_ADDR", 0, false, true, false},
        {"ZEB_DTM_REVISION", fdt::fdt_ascii, "", "DTM Revision", 0, false, true, false},
        {"ZEB_OUTPUT_CURRENT_FIXED", fdt::fdt_byte, "", "", 0, false, true, false},
        {"ZEB_COMMENT", fdt::fdt_ascii, "", "", 99, false, true, false},
        {"ZEB_DOCUMENT_LINK", fdt::fdt_ascii, "", "", 0, false, true, false},
        {"RESPONSE_COM", fdt::fdt_byte, "197342AA-964C-4df1-9643-E61513C71311", "HART Communication Error", 1, true,
         false, true},
        {"RESPONSE_BYTE0", fdt::fdt_byte, "D89CF3A4-9898-4b8b-8161-859C5687E7E4", "HART Command Error (1. Byte)", 1,
         true, false, true},
        {"RESPONSE_BYTE1", fdt::fdt_byte, "FE811DF7-292A-40f4-A0A5-6A5A46605049", "HART Command Error (2. Byte)", 1,
         true, false, true},
    };
    const auto set = list->variables();
    const auto& parameters = *set->Parameter();
    // Has to stop the test on a mismatch: the loop takes its bound from the list, and a tenth
    // parameter would index past the end of rows.
    ASSERT_EQ(parameters.Count(), 9);
    for (long i = 1; i <= parameters.Count(); ++i) {
        // The collection counts from 1 and the array from 0.
        const Row& row = rows[i - 1];
        SCOPED_TRACE(row.name);
        const auto& parameter = parameters.Item(i);
        const auto variable = parameter->DtmVariable();
        EXPECT_EQ(parameters.KeyOf(i), row.name);
        EXPECT_EQ(variable->name(), row.name);
        EXPECT_EQ(GetVariableDataType(variable), row.type);
        // Text variables start with the placeholder "-/-", byte variables with the double 0.0
        // rather than an integer, and the comparison includes the type.
        EXPECT_TRUE(com::sameTypeAndValue(GetVariableValue(variable), row.type == fdt::fdt_ascii ? com::Variant("-/-") : com::Variant(0.0)));
        EXPECT_EQ(parameter->id(), row.id);
        EXPECT_EQ(variable->descriptor(), row.descriptor);
        EXPECT_EQ(parameter->size(), row.size);
        EXPECT_EQ(parameter->opc(), row.opc);
        EXPECT_EQ(parameter->persistent(), row.persistent);
        EXPECT_EQ(variable->Value()->readAccess(), row.readAccess);
        // Write access comes with the definitions: POLL_ADDR, closed here, is writable once a
        // write command names it.
        EXPECT_FALSE(variable->Value()->writeAccess());
        EXPECT_TRUE(parameter->internal());
        EXPECT_FALSE(parameter->dirty());
        EXPECT_EQ(parameter->tableCode(), 0);
        EXPECT_EQ(parameter->Functions()->Count(), 0);
        EXPECT_EQ(parameter->Commands()->Count(), 0);
    }
    // Internal variables are left out of this set, so it stays empty until definitions or values
    // bring in others.
    EXPECT_EQ(list->GetNonInternalParameter()->DtmVariables()->Count(), 0);

    try {
        // The error comes from adding the same internal names again, not from the null cache: a
        // first Initialize with null is accepted, as the reversed list in the next test shows.
        list->Initialize(nullptr);
        ADD_FAILURE() << "a second Initialize";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::err::DuplicateKey);
    }
}

// Checks how fields of several commands that name one parameter merge into a single entry, with
// its attributes taken from the parameter element and its access from the commands.
TEST_F(ParameterListBuildingTest, AParameterOfSeveralCommandsIsOneVariableWithAnEntryPerCommand) {
    // The write commands name their fields in the fourth argument and the read command in the
    // fifth. "$0" and MISSING have no parameter element, so neither may turn into a variable.
    define(test::command(15, "0", "read", "", "PV_UNIT,URV") + test::command(35, "0", "write", "$0,PV_UNIT,URV", "") +
           test::command(36, "0", "write", "MISSING", "") + test::command(128, "7", "action", "", "URV") +
           test::parameter("URV", "float", "persistent=\"true\" opc=\"true\" tableCode=\"0\" size=\"4\"") +
           test::parameter("PV_UNIT", "byte", "tableCode=\"2\" size=\"1\""));
    // The order is that of the fields in the commands, PV_UNIT before URV as in command 15,
    // although the parameter element of URV stands first.
    EXPECT_EQ(namesOf(*list->GetNonInternalParameter()->DtmVariables()), (Names{"PV_UNIT", "URV"}))
        << "a field naming no parameter adds nothing";

    const auto urv = list->GetParameterByName("URV");
    const auto variable = urv->DtmVariable();
    // Both flags are set because commands that read and commands that write name this one
    // variable.
    EXPECT_TRUE(variable->Value()->readAccess());
    EXPECT_TRUE(variable->Value()->writeAccess());
    EXPECT_EQ(GetVariableDataType(variable), fdt::fdt_float);
    EXPECT_TRUE(com::sameTypeAndValue(GetVariableValue(variable), com::Variant(0.0)));
    EXPECT_EQ(urv->id(), "id-URV");
    EXPECT_EQ(variable->descriptor(), "Comment of URV");
    EXPECT_TRUE(urv->opc());
    EXPECT_TRUE(urv->persistent());
    EXPECT_EQ(urv->size(), 4);
    EXPECT_FALSE(urv->internal());
    EXPECT_FALSE(urv->dirty());
    EXPECT_EQ(commandKeys(*list, "URV"), (Names{"15-0", "35-0", "128-7"}));
    const auto& commands = *urv->Commands();
    EXPECT_EQ(commands.Item("15-0")->commandType(), CommandArgs::fdt_read);
    EXPECT_EQ(commands.Item("35-0")->commandType(), CommandArgs::fdt_write);
    // An "action" command counts as reading and writing, although it names URV just in its fifth
    // argument.
    EXPECT_EQ(commands.Item("128-7")->commandType(), CommandArgs::fdt_readWrite);
    EXPECT_EQ(commands.Item("128-7")->commandNumber(), 128);
    EXPECT_EQ(commands.Item("128-7")->commandExtension(), "7");
    EXPECT_EQ(list->GetParameterByName("PV_UNIT")->tableCode(), 2);

    // The command that stands first in the document comes first.
    auto reversed = std::make_shared<ParameterListManager>();
    reversed->Initialize(nullptr);
    const auto root = test::loadDefinitions(test::command(35, "0", "write", "URV", "") +
                                            test::command(15, "0", "read", "", "URV") + test::parameter("URV", "float"));
    reversed->SetCommandParameter(root, root->CmdParameter());
    // With the same two numbers swapped in the document the keys swap too, which rules out sorting
    // by command number.
    EXPECT_EQ(commandKeys(*reversed, "URV"), (Names{"35-0", "15-0"}));
}

// When definitions name an internal variable, its data type and internal flag stay while id,
// descriptor, opc, persistence, table code, size and access are taken over.
TEST_F(ParameterListBuildingTest, AnInternalVariableNamedByTheDefinitionsKeepsItsTypeAndTakesTheirAttributes) {
    test::ServiceEntriesFolder entries;
    entries.entries("<CommonEntries Key=\"Service\" Value=\"9\"/>\r\n");
    // Comes after the entry is written and before define() traces, so that state left from earlier
    // tracing does not decide whether the lines searched for below appear.
    testing::ResetTraceState();
    auto& debugger = testenv::debugger();
    debugger.clear(); // only the lines from here on
    define(test::command(6, "0", "write", "POLL_ADDR", "POLL_ADDR") + test::command(7, "0", "read", "", "POLL_ADDR") +
           test::parameter("POLL_ADDR", "unsigned", "opc=\"true\" persistent=\"false\" tableCode=\"5\" size=\"1\""));
    testing::ResetTraceState();

    const auto poll = list->GetParameterByName("POLL_ADDR");
    const auto variable = poll->DtmVariable();
    // The definitions say "unsigned", but the type given by Initialize wins; the disagreement is
    // traced instead of raised as an error.
    EXPECT_EQ(GetVariableDataType(variable), fdt::fdt_byte);
    EXPECT_TRUE(poll->internal());
    EXPECT_EQ(poll->id(), "id-POLL_ADDR");
    EXPECT_EQ(variable->descriptor(), "Comment of POLL_ADDR");
    EXPECT_TRUE(poll->opc());
    // Initialize made this variable persistent, so the false here shows that an attribute can also
    // be switched off by the definitions.
    EXPECT_FALSE(poll->persistent());
    EXPECT_EQ(poll->tableCode(), 5);
    EXPECT_EQ(poll->size(), 1);
    EXPECT_TRUE(variable->Value()->readAccess());
    EXPECT_TRUE(variable->Value()->writeAccess());
    EXPECT_EQ(commandKeys(*list, "POLL_ADDR"), (Names{"6-0", "7-0"}));
    const auto conflicts = std::count(debugger.lines().begin(), debugger.lines().end(),
                                      "QZ: \tVariable POLL_ADDR got two different data types");
    // Command 6 names POLL_ADDR in both of its field lists and command 7 in one, so 2 + 1 = 3
    // lines.
    EXPECT_EQ(conflicts, 3) << "one line per field that names it";
}

// A second set of definitions may add variables and commands, but must not disturb the type or
// value of a variable the list already holds.
TEST_F(ParameterListBuildingTest, DefinitionsOfASecondDeviceTypeAddToThoseOfTheFirst) {
    define(test::command(15, "0", "read", "", "URV") + test::parameter("URV", "float", "persistent=\"true\""));
    list->SetValueByName("URV", 50.0, fdt::fdt_float);
    define(test::command(15, "0", "read", "", "URV,LRV") + test::command(35, "1", "write", "URV", "") +
           test::parameter("URV", "unsigned") + test::parameter("LRV", "float"));
    // URV keeps its place and LRV is appended, though both are named by the second set.
    EXPECT_EQ(namesOf(*list->GetNonInternalParameter()->DtmVariables()), (Names{"URV", "LRV"}));
    // The second set declares URV as "unsigned"; the type from the first set stays, and with it
    // the stored 50.0.
    EXPECT_EQ(list->GetTypeByName("URV"), fdt::fdt_float);
    EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("URV"), com::Variant(50.0)));
    // Command 15-0 is in both sets but is listed once; 35-1 is new and goes to the end.
    EXPECT_EQ(commandKeys(*list, "URV"), (Names{"15-0", "35-1"}));
}

// An editor's save reloads the device type's definitions again and again: each reload replaces
// the definitions it reloads, which are then freed, while the list keeps its variables and their
// values.
TEST_F(ParameterListBuildingTest, AReloadFreesTheDefinitionsItReplaces) {
    // The device type element is part of the text that every load repeats, so the loads count as
    // definitions of the same device type and replace one another.
    const std::string definitions =
        "<fdt:DtmDeviceType fdt:manufacturerId=\"38\" fdt:deviceTypeId=\"201\"/>" +
        test::command(15, "0", "read", "", "URV") + test::parameter("URV", "float", "persistent=\"true\"");
    // A weak pointer watches the definitions without owning them. The strong pointer ends with the
    // block below, so from then on the test itself does nothing to keep them alive.
    std::weak_ptr<PandevCommand::CXML_FDT> first;
    {
        const auto root = test::loadDefinitions(definitions);
        first = root;
        list->SetCommandParameter(root, root->CmdParameter());
    }
    list->SetValueByName("URV", 50.0, fdt::fdt_float);
    std::weak_ptr<PandevCommand::CXML_FDT> before = first;
    for (int reload = 1; reload <= 3; ++reload) {
        SCOPED_TRACE(reload);
        // The reload number becomes the extension of command 35, giving 35-1, 35-2 and 35-3, so
        // the last key tells which definitions are in force.
        const auto root = test::loadDefinitions(definitions + test::command(35, std::to_string(reload), "write", "URV", ""));
        list->SetCommandParameter(root, root->CmdParameter());
        // Must be checked before the next line points the watcher at the new root, which this
        // scope still holds and which therefore could not have expired.
        EXPECT_TRUE(before.expired()) << "the definitions reloaded are freed";
        before = root;
        EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("URV"), com::Variant(50.0)));
        EXPECT_EQ(commandKeys(*list, "URV").back(), "35-" + std::to_string(reload));
    }
    EXPECT_EQ(namesOf(*list->GetNonInternalParameter()->DtmVariables()), (Names{"URV"}));
}

// Covers which changes leave a pending record, what texts the record carries, and that the records
// survive being written to a document and read back.
TEST_F(ParameterListBuildingTest, ChangesOfPersistentParametersArePendingForTheAuditTrail) {
    define(test::command(15, "0", "read", "", "URV,PV_UNIT,STATUS,MESSAGE,TAG,LOCAL") +
           test::parameter("URV", "float", "persistent=\"true\"") +
           test::parameter("PV_UNIT", "byte", "persistent=\"true\" tableCode=\"2\"") +
           test::parameter("STATUS", "hexString", "persistent=\"true\"") +
           test::parameter("MESSAGE", "ascii", "persistent=\"true\" tableCode=\"3\"") +
           test::parameter("TAG", "packedAscii") + test::parameter("LOCAL", "byte"));
    // Two changes in a row give one record: its old text stays at the "-/-" from before the first
    // change and its new text moves on from 100 to 50.
    list->SetValueByName("URV", 100.0, fdt::fdt_float);
    list->SetValueByName("URV", 50.0, fdt::fdt_float);
    list->SetValueByName("PV_UNIT", 32, fdt::fdt_byte);
    list->SetValueByName("STATUS", Bytes{1, 171}, fdt::fdt_hexString);
    // A number is given for a text parameter that has a table; the case table leaves the resulting
    // new text open.
    list->SetValueByName("MESSAGE", 1, fdt::fdt_ascii);
    list->SetValueByName("TAG", "PT-100", fdt::fdt_packedAscii);
    list->SetValueByName("LOCAL", 3, fdt::fdt_byte);
    list->SetValueByName("ZEB_COMMENT", "checked", fdt::fdt_ascii);
    fdt::DtmVariableList fromDevice;
    fromDevice.Add(CreateVariable("PV_UNIT", fdt::fdt_byte, 33));
    // With false the change is not recorded: PV_UNIT's record still shows the text for 32 although
    // 33 arrives afterwards.
    list->SetParameterList(fromDevice, false);

    struct Case {
        const char* name;
        const char* oldText;
        const char* newText;
    };
    const Case cases[] = {
        {"URV", "-/-", "50"},       // the first old value stays, the new one follows; none was held
        {"PV_UNIT", "-/-", "°C"},   // coded values as their table texts
        {"STATUS", "-/-", "01AB"},  // two digits per byte; none was held
        {"MESSAGE", "-/-", nullptr}, // "-/-" whatever the table
        {"TAG", "-/-", "PT-100"},   // the tag always counts
    };
    // Seven names were set. ZEB_COMMENT is internal and LOCAL is not persistent, which leaves
    // five; TAG is among them although its definition does not make it persistent.
    EXPECT_EQ(list->AuditTrailEntries()->Count(), 5) << "not internal, not persistent, not without dirty flag";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = pending(c.name);
        // Stops before the record is dereferenced if the name has none.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->name(), c.name);
        EXPECT_EQ(record->descriptor(), std::string("Comment of ") + c.name);
        EXPECT_EQ(record->OldValue()->Value()->text(), c.oldText);
        // A null newText means the case does not fix the text, as for MESSAGE.
        if (c.newText) {
            EXPECT_EQ(record->NewValue()->Value()->text(), c.newText);
        }
    }

    // The records render as entries of one audit-trail document, table texts and "-/-" included.
    auto document = std::make_shared<fdt::AuditTrailDocument>();
    for (const auto& record : *list->AuditTrailEntries()) {
        auto entry = std::make_shared<fdt::AuditTrailEntry>();
        entry->setActionText("Offline Parameterize");
        entry->setParameterChange(record);
        document->AuditTrailEntries()->Add(entry);
    }
    fdt::AuditTrailConverter converter;
    std::string text;
    ASSERT_TRUE(converter.Write(document, text)) << converter.errorString();
    std::shared_ptr<fdt::AuditTrailDocument> read;
    ASSERT_TRUE(converter.Read(text, read)) << converter.errorString();
    // The loop below reads five items by position, so a shorter document has to end the test here.
    ASSERT_EQ(read->AuditTrailEntries()->Count(), 5);
    for (long i = 1; i <= 5; ++i) {
        const auto& written = *list->AuditTrailEntries()->Item(i);
        const auto& back = *read->AuditTrailEntries()->Item(i)->ParameterChange();
        SCOPED_TRACE(written.name());
        EXPECT_EQ(back.name(), written.name());
        EXPECT_EQ(back.OldValue()->Value()->text(), written.OldValue()->Value()->text());
        // Compares with the written record instead of the case table, so the new text of MESSAGE
        // is covered here as well.
        EXPECT_EQ(back.NewValue()->Value()->text(), written.NewValue()->Value()->text());
    }
}

// Setting a value equal to the held one, or close enough to it, must leave the value, the dirty
// flag, the records and the event untouched.
TEST_F(ParameterListBuildingTest, AValueTheListHoldsAlreadyIsNeitherStoredNorAudited) {
    define(test::command(15, "0", "read", "", "URV,PV_UNIT") + test::parameter("URV", "float", "persistent=\"true\"") +
           test::parameter("PV_UNIT", "byte", "persistent=\"true\" tableCode=\"2\""));
    list->SetValueByName("URV", 50.0, fdt::fdt_float);
    list->SetValueByName("PV_UNIT", 32, fdt::fdt_byte);
    // Passing null drops the pending records, and the next read finds an empty collection.
    // Together with the reset of the dirty flags this ensures that whatever is seen below stems
    // from the repeated values.
    list->AuditTrailEntries(nullptr); // taken by the audit trail's writer
    list->ResetDirtyFlags();
    size_t events = 0;
    // Connected after the two initial changes, so those are not counted.
    const auto counting = list->ParameterChanged.connect([&](const auto&, const auto&) { ++events; });

    // The same values again, one of them within the comparison's tolerance, as a device read
    // again and again sends them.
    list->SetValueByName("URV", 50.004, fdt::fdt_float);
    fdt::DtmVariableList fromDevice;
    fromDevice.Add(CreateVariable("URV", fdt::fdt_float, 50.0));
    fromDevice.Add(CreateVariable("PV_UNIT", fdt::fdt_byte, 32));
    // True asks for changes to be recorded and marked, so their absence below is due to the values
    // being equal and not to this argument.
    list->SetParameterList(fromDevice, true);
    EXPECT_EQ(list->AuditTrailEntries()->Count(), 0) << "no record of a change that did not happen";
    EXPECT_EQ(events, 0u);
    EXPECT_FALSE(list->GetParameterByName("URV")->dirty());
    EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("URV"), com::Variant(50.0))) << "the held value stays";

    // A pending record keeps the value that was stored.
    list->SetValueByName("URV", 60.0, fdt::fdt_float);
    // 60.004 lies within the tolerance of the held 60.0, so it neither updates the record nor
    // raises the event: the new text stays "60" and the count stays at 1.
    list->SetValueByName("URV", 60.004, fdt::fdt_float);
    const auto record = pending("URV");
    ASSERT_TRUE(record);
    // The old text is 50 and not "-/-" because the earlier record was taken away, and a new record
    // starts from the value held at that moment.
    EXPECT_EQ(record->OldValue()->Value()->text(), "50");
    EXPECT_EQ(record->NewValue()->Value()->text(), "60");
    EXPECT_EQ(events, 1u);
}

// Shows the order inside a change: the value is stored, then its audit record is built, then the
// event is raised. An error in the second step reaches the caller with the first done and the
// third skipped.
TEST_F(ParameterListBuildingTest, ABookkeepingFailureAfterTheChangeReachesTheCaller) {
    // The table code is what makes this fail: without one, as in the audit-trail test, the same
    // bytes become the text "01AB".
    define(test::command(48, "0", "read", "", "STATUS") +
           test::parameter("STATUS", "hexString", "persistent=\"true\" tableCode=\"2\""));
    size_t events = 0;
    const auto counting = list->ParameterChanged.connect([&](const auto&, const auto&) { ++events; });
    try {
        list->SetValueByName("STATUS", Bytes{1, 171}, fdt::fdt_hexString);
        ADD_FAILURE() << "bytes have no table text";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::err::TypeMismatch);
    }
    // The caller sees an error, yet the new value is in place; it is not rolled back.
    EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("STATUS"), com::Variant(Bytes{1, 171})));
    EXPECT_EQ(events, 0u);
}

// Pins the trace lines written while a record is built, first without and then with a resource
// server. The comparison is on the text as it stands, including the space at the end of some
// lines.
TEST_F(ParameterListBuildingTest, EachPendingRecordTracesTheSystemTagAndTheLanguages) {
    define(test::command(15, "0", "read", "", "URV") + test::parameter("URV", "float", "persistent=\"true\""));
    // Set before the change, since the tag is written into the trace line as the record is made.
    list->SetSystemTag("HART-1");
    auto& debugger = testenv::debugger();
    debugger.clear(); // only the lines from here on
    list->SetValueByName("URV", 1.0, fdt::fdt_float);
    EXPECT_TRUE(debugger.contains("QZ: \tParameterListmanager --> AuditTrailVariableFrom_1851 started"));
    EXPECT_TRUE(debugger.contains("QZ: \tParameterListmanager --> AuditTrailVariableFrom_1851 started for SystemTag: [HART-1]"));
    EXPECT_TRUE(debugger.contains("QZ: \tParameterListmanager --> AuditTrailVariableFrom_1851 --> m_globalresourceserver Is Nothing "));
    EXPECT_TRUE(debugger.contains("QZ: \tParameterListmanager --> AuditTrailVariableFrom_1851 ended"));

    auto resources = std::make_shared<plinth::ResourceServer>();
    // Just the language is set; the default language 9 expected below is what a new server starts
    // with.
    resources->SetLanguageId(1031);
    list->SetResourceServer(resources);
    // Takes the first record away, so that the change to 2.0 has to start a new one.
    list->AuditTrailEntries(nullptr);
    debugger.clear();
    list->SetValueByName("URV", 2.0, fdt::fdt_float);
    for (const char* line : {"m_globalresourceserver Is Not Nothing ", "m_globalresourceserver.languageId: 1031",
                             "m_globalresourceserver.DefaultLanguageId: 9"})
        EXPECT_TRUE(debugger.contains(std::string("QZ: \tParameterListmanager --> AuditTrailVariableFrom_1851 --> ") + line))
            << line;
    EXPECT_EQ(list->AuditTrailEntries()->Count(), 1) << "a new collection after the old one was taken";
}

// Two lists given the same root must point to the same command and function collections while
// values, flags, records and events stay separate.
TEST_F(ParameterListBuildingTest, ListsOfOneDeviceTypeShareTheDefinitionsAndKeepTheirOwnValues) {
    const auto root = test::loadDefinitions(
        test::command(15, "0", "read", "", "PV_UNIT,URV") + test::command(35, "0", "write", "PV_UNIT,URV", "") +
        test::parameter("URV", "float", "persistent=\"true\"") +
        test::parameter("PV_UNIT", "byte", "persistent=\"true\" tableCode=\"2\""));
    list->SetCommandParameter(root, root->CmdParameter());
    auto other = std::make_shared<ParameterListManager>();
    other->Initialize(std::make_shared<xml::SchemaCache>());
    other->SetCommandParameter(root, root->CmdParameter());
    size_t otherEvents = 0;
    const auto counting = other->ParameterChanged.connect([&](const auto&, const auto&) { ++otherEvents; });

    // POLL_ADDR is not named by these definitions; it stands for the internal variables, which are
    // shared in the same way.
    for (const char* name : {"URV", "PV_UNIT", "POLL_ADDR"}) {
        SCOPED_TRACE(name);
        const auto mine = list->GetParameterByName(name);
        const auto theirs = other->GetParameterByName(name);
        // Compares the pointers, not the contents: equal keys in two separate collections would
        // fail here.
        EXPECT_EQ(mine->Commands(), theirs->Commands()) << "one definition for both";
        EXPECT_EQ(mine->Functions(), theirs->Functions());
        EXPECT_NE(mine, theirs) << "each its own flags and value";
        EXPECT_NE(mine->DtmVariable(), theirs->DtmVariable());
    }

    list->SetValueByName("URV", 50.0, fdt::fdt_float);
    // No definition names NEW_ONE. Setting it makes a variable in this list alone, which is why
    // the other list returns null for it below.
    list->SetValueByName("NEW_ONE", 3, fdt::fdt_byte);
    other->SetValueByName("PV_UNIT", 32, fdt::fdt_byte);
    EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("URV"), com::Variant(50.0)));
    EXPECT_TRUE(com::sameTypeAndValue(other->GetValueByName("URV"), com::Variant(0.0)));
    EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("PV_UNIT"), com::Variant(0.0)));
    EXPECT_TRUE(list->GetParameterByName("URV")->dirty());
    EXPECT_FALSE(other->GetParameterByName("URV")->dirty());
    EXPECT_TRUE(list->AuditTrailEntries()->Exists("URV"));
    EXPECT_FALSE(list->AuditTrailEntries()->Exists("PV_UNIT"));
    EXPECT_FALSE(other->AuditTrailEntries()->Exists("URV"));
    EXPECT_TRUE(other->AuditTrailEntries()->Exists("PV_UNIT"));
    // Two changes were made in the first list and one in this one since the event was connected.
    EXPECT_EQ(otherEvents, 1u) << "only its own change";
    EXPECT_EQ(other->GetVariableByName("NEW_ONE"), nullptr);

    // Further definitions for the list that now holds a variable of its own reach it alone.
    define(test::command(36, "0", "write", "URV", "") + test::parameter("URV", "float"));
    EXPECT_EQ(commandKeys(*list, "URV"), (Names{"15-0", "35-0", "36-0"}));
    // Had the shared definition been extended in place, 36-0 would have appeared here too.
    EXPECT_EQ(commandKeys(*other, "URV"), (Names{"15-0", "35-0"}));
}

// A new data set writes its defaults before its device type is known; the definitions that come
// then must find those values, and a thousand such instances must still share one definition.
TEST_F(ParameterListBuildingTest, ValuesWrittenBeforeTheDefinitionsStayAndTheListFollowsTheDefinitionsThatNameThem) {
    const auto first = test::loadDefinitions(
        test::command(13, "0", "read", "", "URV,TAG,MESSAGE") + test::command(18, "0", "write", "TAG,MESSAGE", "") +
        test::parameter("URV", "float", "persistent=\"true\"") + test::parameter("TAG", "packedAscii") +
        test::parameter("MESSAGE", "packedAscii", "persistent=\"true\""));
    const auto further = test::loadDefinitions(test::command(35, "0", "write", "URV", "") +
                                               test::parameter("URV", "float", "persistent=\"true\""));
    // The fixture's list takes both sets with no value written beforehand, and serves as the
    // reference for the sharing checks below.
    list->SetCommandParameter(first, first->CmdParameter());
    list->SetCommandParameter(further, further->CmdParameter());

    struct Case {
        const char* name;
        const char* notDefined; // a value written beforehand under a name no definition holds
        Names external;         // the data set's variables in order
        // Whether the list ends on the same definition objects as the reference list.
        bool shared;
    };
    // In the first case the variables follow the order of command 13, with "tag" still spelled as
    // written. In the second the early ones keep the order of writing, so LOCAL stands before URV,
    // which the definitions add last.
    const Case cases[] = {
        {"every value named by the definitions", nullptr, {"URV", "tag", "MESSAGE"}, true},
        {"a value no definition names", "LOCAL", {"tag", "MESSAGE", "LOCAL", "URV"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto early = std::make_shared<ParameterListManager>();
        early->Initialize(std::make_shared<xml::SchemaCache>());
        // Written in lower case on purpose: names match regardless of case, so this must become
        // the variable the definitions call TAG.
        early->SetValueByName("tag", "EARLY", fdt::fdt_packedAscii);
        early->SetValueByName("MESSAGE", "-/-", fdt::fdt_packedAscii);
        if (c.notDefined)
            early->SetValueByName(c.notDefined, 3, fdt::fdt_byte);
        early->SetCommandParameter(first, first->CmdParameter());
        early->SetCommandParameter(further, further->CmdParameter());

        EXPECT_EQ(com::CStr(early->GetValueByName("TAG")), "EARLY");
        EXPECT_EQ(early->GetVariableByName("TAG")->name(), "tag") << "the variable written";
        // The flag and the record come from the early write and must outlast both sets of
        // definitions.
        EXPECT_TRUE(early->GetParameterByName("TAG")->dirty());
        EXPECT_TRUE(early->AuditTrailEntries()->Exists("TAG"));
        EXPECT_EQ(early->GetTypeByName("MESSAGE"), fdt::fdt_packedAscii);
        EXPECT_TRUE(early->GetParameterByName("MESSAGE")->persistent()) << "as the definitions say";
        EXPECT_TRUE(early->GetVariableByName("MESSAGE")->Value()->readAccess());
        EXPECT_EQ(early->GetIdByName("MESSAGE"), "id-MESSAGE");
        EXPECT_EQ(namesOf(*early->GetNonInternalParameter()->DtmVariables()), c.external);
        EXPECT_EQ(commandKeys(*early, "TAG"), (Names{"13-0", "18-0"}));
        EXPECT_EQ(commandKeys(*early, "URV"), (Names{"13-0", "35-0"}));
        for (const char* name : {"TAG", "MESSAGE", "URV"}) {
            SCOPED_TRACE(name);
            // Compares the collections by identity, so the result is true just when both lists use
            // one definition.
            EXPECT_EQ(early->CommandsForVariableName(name) == list->CommandsForVariableName(name), c.shared);
        }
        // A null definition means the list has left the shared one and keeps entries of its own.
        EXPECT_EQ(early->NonInternalShapes().definition != nullptr, c.shared) << "its variables not all made";
        EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("TAG"), com::Variant("-/-"))) << "nothing of the other";
    }
}

// A thousand instances of a type must not each hold a thousand variables nobody asked for:
// reading leaves a variable unmade, handing it out makes it once, and every list handed out
// holds the made objects themselves.
TEST_F(ParameterListBuildingTest, AVariableIsMadeWhenFirstHandedOutAndReadingLeavesItUnmade) {
    define(test::command(15, "0", "read", "", "PV_UNIT,URV") + test::command(35, "0", "write", "PV_UNIT,URV", "") +
           test::parameter("URV", "float", "persistent=\"true\"") +
           test::parameter("PV_UNIT", "byte", "persistent=\"true\" tableCode=\"2\""));

    // Taken after the definitions are in, so the difference checked below is what the reads leave
    // behind.
    const long objects = com::Object::liveCount();
    EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("URV"), com::Variant(0.0)));
    EXPECT_EQ(list->GetTypeByName("PV_UNIT"), fdt::fdt_byte);
    EXPECT_EQ(list->GetIdByName("URV"), "id-URV");
    EXPECT_EQ(commandKeys(*list, "URV"), (Names{"15-0", "35-0"}));
    EXPECT_EQ(list->VariableNamesForCommand(15, "0")->Count(), 2);
    EXPECT_FALSE(list->ParametersAreDirty());
    Names read;
    // The callback copies the name out and keeps no object: the live count below shows that
    // nothing shown to it stays alive in the list.
    list->ReadEachParameter([&](CommandArgs::CXML_Parameter& parameter) {
        read.push_back(parameter.DtmVariable()->name());
    });
    // Nine internal variables come first, followed by PV_UNIT and URV in field order, which gives
    // 11 with URV at the end.
    EXPECT_EQ(read.size(), 11u);
    EXPECT_EQ(read.back(), "URV");
    // The data set's list is handed out before its variables are made.
    const auto external = list->GetNonInternalParameter();
    EXPECT_EQ(com::Object::liveCount(), objects + 2) << "the list and its variables list; reads make nothing";

    // The first request makes the variable; the next line asks in another case and must get the
    // same object, not a second one.
    const auto urv = list->GetVariableByName("URV");
    EXPECT_EQ(list->GetVariableByName("urv"), urv);
    // Storing a value also makes the variable, so from here on both data-set variables exist.
    list->SetValueByName("PV_UNIT", 32, fdt::fdt_byte);
    EXPECT_TRUE(list->ParametersAreDirty());
    EXPECT_EQ(namesOf(*external->DtmVariables()), (Names{"PV_UNIT", "URV"})) << "the set as it stands when read";
    EXPECT_EQ(external->DtmVariables()->Item("URV"), urv);
    EXPECT_EQ(com::CLng(GetVariableValue(external->DtmVariables()->Item("PV_UNIT"))), 32);
    // The whole collection, once taken, holds the objects made before.
    const auto set = list->variables();
    // The reference points into the set, which therefore has to stay in scope as long as it is
    // used.
    const auto& held = *set->Parameter();
    EXPECT_EQ(held.Count(), 11);
    EXPECT_EQ(held.Item("URV")->DtmVariable(), urv);
    EXPECT_EQ(held.Item("PV_UNIT")->DtmVariable(), list->GetVariableByName("PV_UNIT"));
    list->ResetDirtyFlags();
    EXPECT_FALSE(list->ParametersAreDirty());
}

// A thousand DTMs whose lists were each taken whole once (a list page opened) must not each keep
// every variable: once the last holder lets go, a list keeps only what its instance changed, or
// what someone else still holds, and makes the rest again when asked.
TEST_F(ParameterListBuildingTest, AListTakenWholeKeepsOnlyWhatItsInstanceChangedOnceLetGo) {
    // Four variables beside the nine internal ones, so the whole collection counts 13. The field
    // order of command 15 is the order in which made names are reported below.
    define(test::command(15, "0", "read", "", "PV_UNIT,URV,MESSAGE,LRV") +
           test::command(35, "0", "write", "PV_UNIT,URV,LRV", "") +
           test::parameter("URV", "float", "persistent=\"true\"") + test::parameter("LRV", "float") +
           test::parameter("PV_UNIT", "byte", "persistent=\"true\" tableCode=\"2\"") +
           test::parameter("MESSAGE", "packedAscii"));
    // Lists the variables that exist as objects, in list order; an entry whose variable is null is
    // known from its definition but not made.
    const auto madeNames = [&] {
        Names made;
        for (const auto& [variable, position] : list->NonInternalShapes().variables)
            if (variable)
                made.push_back(variable->name());
        return made;
    };
    list->SetValueByName("URV", 50.0, fdt::fdt_float);
    // With the dirty flag cleared, URV differs from its definition by its value alone, and that
    // must be enough to keep it.
    list->ResetDirtyFlags();
    // Held by the test to the end, so LRV has to stay the same object although nothing about it
    // was changed.
    const auto held = list->GetVariableByName("LRV");
    // URV and LRV are made by now and are part of this baseline.
    const long objects = com::Object::liveCount();
    {
        const auto set = list->variables();
        EXPECT_EQ(set->Parameter()->Count(), 13);
        EXPECT_GT(com::Object::liveCount(), objects);
    }
    EXPECT_EQ(com::Object::liveCount(), objects) << "the variables as their definition makes them are let go";
    EXPECT_EQ(madeNames(), (Names{"URV", "LRV"}));
    {
        const auto set = list->variables();
        const auto& parameters = *set->Parameter();
        EXPECT_EQ(parameters.Item("URV")->DtmVariable(), list->GetVariableByName("URV"));
        // Changed through the collection while it is held: the list sees it, and keeps it.
        parameters.Item("MESSAGE")->persistent(true);
        // Command 35 gives PV_UNIT write access, so switching it off departs from the definition
        // and has to be remembered.
        parameters.Item("PV_UNIT")->DtmVariable()->Value()->setWriteAccess(false);
        EXPECT_EQ(madeNames().size(), 4u) << "a set held whole holds every variable made";
        const auto again = list->variables();
        EXPECT_EQ(again.get(), set.get()) << "every holder sees one set";
    }
    // In turn: PV_UNIT for its access, URV for its value, MESSAGE for its persistence, LRV because
    // the test holds it.
    EXPECT_EQ(madeNames(), (Names{"PV_UNIT", "URV", "MESSAGE", "LRV"}))
        << "changed by its instance, changed through the set, or held elsewhere";
    EXPECT_EQ(com::CDbl(list->GetValueByName("URV")), 50.0);
    EXPECT_TRUE(list->ReadEntryByName("MESSAGE")->persistent());
    EXPECT_FALSE(list->GetVariableByName("PV_UNIT")->Value()->writeAccess());
    EXPECT_EQ(list->GetVariableByName("LRV"), held);

    // A set its holder changed in structure stays held as it is.
    {
        const auto set = list->variables();
        // Removing an entry changes the structure, which cannot be made again from the definition.
        // The set is therefore kept after this holder lets go, with 13 - 1 = 12 entries.
        set->Parameter()->Remove("MESSAGE");
    }
    EXPECT_FALSE(list->ReadEntryByName("MESSAGE"));
    EXPECT_EQ(list->variables()->Parameter()->Count(), 12);
}

// A compare reads each device into unread copies of its data set's variables. A thousand DTMs of
// one type must not each hold a copy of every variable: the copies follow one definition shared
// by every list of the type, and are what a list made of each one would be.
TEST_F(ParameterListBuildingTest, UnreadCopiesOfADataSetFollowOneSharedDefinitionAndAreMadeWhenAValueComes) {
    const auto root = test::loadDefinitions(
        test::command(15, "0", "read", "", "PV_UNIT,URV,MESSAGE") +
        test::command(35, "0", "write", "PV_UNIT,URV", "") +
        test::parameter("URV", "float", "persistent=\"true\"") +
        test::parameter("PV_UNIT", "byte", "persistent=\"true\" tableCode=\"2\"") +
        test::parameter("MESSAGE", "packedAscii"));
    // A list with the definitions applied and no value set.
    const auto dataSet = [&] {
        auto made = std::make_shared<ParameterListManager>();
        made->Initialize(std::make_shared<xml::SchemaCache>());
        made->SetCommandParameter(root, root->CmdParameter());
        return made;
    };
    // Starts with the nine internal variables alone; the others come through TakeUnreadCopies.
    const auto onlineList = [] {
        auto made = std::make_shared<ParameterListManager>();
        made->Initialize(std::make_shared<xml::SchemaCache>());
        return made;
    };
    const auto changed = dataSet();
    // Leaves URV with a value and a dirty flag. The copy takes over the flag but not the value, as
    // checked further down.
    changed->SetValueByName("URV", 50.0, fdt::fdt_float);
    const auto untouched = dataSet();

    const auto shared = onlineList();
    shared->TakeUnreadCopies(*changed);
    const auto second = onlineList();
    second->TakeUnreadCopies(*untouched);
    // A list whose collection was handed out holds a copy of each.
    const auto whole = onlineList();
    // Taken before the copies come in, which is what makes this list hold a real object for each
    // of them.
    const auto set = whole->variables();
    const auto& held = *set->Parameter();
    whole->TakeUnreadCopies(*changed);

    const auto sharedShapes = shared->NonInternalShapes();
    // Shape checks stand before the comparison loop because GetParameterByName makes the variables
    // it hands out and would spoil them.
    ASSERT_NE(sharedShapes.definition, nullptr);
    EXPECT_EQ(second->NonInternalShapes().definition, sharedShapes.definition) << "one definition for both";
    Names made;
    for (const auto& [variable, position] : sharedShapes.variables)
        if (variable)
            made.push_back(variable->name());
    // URV is made because of the dirty flag it takes from the data set; its value is back at the
    // start.
    EXPECT_EQ(made, Names{"URV"}) << "only the variable no longer as its definition says";
    // The untouched data set departs nowhere from its definition, so no copy needs an object.
    for (const auto& [variable, position] : second->NonInternalShapes().variables)
        EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(untouched->NonInternalShapes().variables.front().first, nullptr) << "the data set is read, not made";

    // Nine internal variables and the three of the definitions.
    EXPECT_EQ(held.Count(), 12);
    // Matches the copies held as objects against those made on request from the shared definition;
    // both ways must give the same attributes, flags and values.
    for (const auto& parameter : held) {
        const auto& variable = parameter->DtmVariable();
        const std::string& name = variable->name();
        SCOPED_TRACE(name);
        const auto copy = shared->GetParameterByName(name);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->internal(), parameter->internal());
        EXPECT_EQ(copy->dirty(), parameter->dirty());
        EXPECT_EQ(copy->id(), parameter->id());
        EXPECT_EQ(copy->opc(), parameter->opc());
        EXPECT_EQ(copy->persistent(), parameter->persistent());
        EXPECT_EQ(copy->size(), parameter->size());
        EXPECT_EQ(copy->tableCode(), parameter->tableCode());
        EXPECT_EQ(copy->Commands()->Count(), parameter->Commands()->Count());
        EXPECT_EQ(copy->Functions()->Count(), parameter->Functions()->Count());
        const auto& copied = copy->DtmVariable();
        EXPECT_EQ(copied->name(), name);
        EXPECT_EQ(copied->descriptor(), variable->descriptor());
        EXPECT_EQ(copied->Value()->readAccess(), variable->Value()->readAccess());
        EXPECT_EQ(copied->Value()->writeAccess(), variable->Value()->writeAccess());
        EXPECT_EQ(GetVariableDataType(copied), GetVariableDataType(variable));
        EXPECT_TRUE(com::sameTypeAndValue(GetVariableValue(copied), GetVariableValue(variable)));
    }
    // The data set holds 50.0, but a copy begins with the starting value until the device is read.
    EXPECT_TRUE(com::sameTypeAndValue(shared->GetValueByName("URV"), com::Variant(0.0))) << "unread";
    EXPECT_TRUE(shared->GetParameterByName("URV")->dirty()) << "as the data set's";
    EXPECT_TRUE(HoldsNoValue(shared->GetVariableByName("MESSAGE")));

    // A value read from the device makes that copy alone, in its own list, which audits nothing.
    second->AuditsChanges(false);
    second->SetValueByName("PV_UNIT", 32, fdt::fdt_byte);
    EXPECT_EQ(second->AuditTrailEntries()->Count(), 0);
    EXPECT_EQ(com::CLng(second->GetValueByName("PV_UNIT")), 32);
    // The other lists use the same definition, so a value written into shared state would show up
    // here.
    EXPECT_EQ(com::CLng(shared->GetValueByName("PV_UNIT")), 0);
    EXPECT_EQ(com::CLng(untouched->GetValueByName("PV_UNIT")), 0);
    Names secondMade;
    for (const auto& [variable, position] : second->NonInternalShapes().variables)
        if (variable)
            secondMade.push_back(variable->name());
    EXPECT_EQ(secondMade, Names{"PV_UNIT"});
    // Taken again, the copies keep what they read.
    untouched->SetValueByName("PV_UNIT", 5, fdt::fdt_byte);
    EXPECT_TRUE(untouched->AuditTrailEntries()->Exists("PV_UNIT")) << "the data set's list does";
    second->TakeUnreadCopies(*untouched);
    EXPECT_EQ(com::CLng(second->GetValueByName("PV_UNIT")), 32);
}

} // namespace
} // namespace PandevDtm
