/*
 * Pins down how a ParameterListManager stores, judges, reports and hands out the variables of a
 * HART device, by driving real lists built from small command definitions. Tests store values by
 * name or as a list, then compare the change events, dirty flags, origins and returned lists with
 * fixed expectations. The fixture owns one list and records its change events; tests that count
 * events, need untouched variables or need other definitions build their own list. Origin scopes
 * decide whether a store counts as read from the device, as a default or as entered, so their
 * lifetimes matter to the results.
 */
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "CommandDefinitionFile.h"

#include "core/device/DTMVariableAccess.h"
#include "com/InstanceCount.h"
#include "core/hart/HARTVersion.h"

#include "PandevCommand/CXML_FDT.h"
#include "fdt/VariablesConverter.h"
#include "os/Debugger.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using Names = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Read and write commands of a small device: URV and PV_UNIT read by 15 and written by 35,
// status bytes, the tag, the read-only mode under an extension with letters of both cases.
const std::string kDefinitions =
    test::command(0, "0", "read", "", "UNIV_CMD_REV") + test::command(13, "0", "read", "", "TAG") +
    test::command(15, "0", "read", "", "PV_UNIT,URV") + test::command(35, "0", "write", "$0,PV_UNIT,URV", "") +
    test::command(48, "0", "read", "", "ADDITIONAL_STATUS") + test::command(130, "Ab", "read", "", "HART_READ_ONLY_MODE") +
    test::parameter("UNIV_CMD_REV", "unsigned") + test::parameter("TAG", "packedAscii") +
    test::parameter("PV_UNIT", "byte", "persistent=\"true\" tableCode=\"2\"") +
    test::parameter("URV", "float", "persistent=\"true\" size=\"4\"") +
    test::parameter("ADDITIONAL_STATUS", "hexString", "persistent=\"true\"") +
    test::parameter("HART_READ_ONLY_MODE", "byte");

// Held by a list ahead of the variables its definitions add, in this set order. The first six are
// the persistent ones, and ListsHoldTheVariablesThemselvesInSetOrder slices the vector at six, so
// a reordering here changes what that test expects.
const Names kInternalNames = {"ZEB_DEVICE_UPLOAD", "POLL_ADDR",     "ZEB_DTM_REVISION",
                              "ZEB_OUTPUT_CURRENT_FIXED", "ZEB_COMMENT", "ZEB_DOCUMENT_LINK",
                              "RESPONSE_COM",      "RESPONSE_BYTE0", "RESPONSE_BYTE1"};

// Keeps order and repeats, so a comparison with a Names literal checks both, not just membership.
Names namesOf(const fdt::DtmVariableList& variables) {
    Names names;
    for (const auto& variable : variables)
        names.push_back(variable->name());
    return names;
}

// A list as the parameter manager makes it: initialised, named, given the definitions.
std::shared_ptr<ParameterListManager> builtList() {
    auto list = std::make_shared<ParameterListManager>();
    list->Initialize(std::make_shared<xml::SchemaCache>());
    list->ListName("Offline");
    // The definitions carry ids, types, sizes and commands; they come after Initialize, and their
    // variables stand behind the internal ones in set order.
    const auto root = test::loadDefinitions(kDefinitions);
    list->SetCommandParameter(root, root->CmdParameter());
    return list;
}

// The members are initialised in the order declared: the connection uses the list and its handler
// appends to changes, so both must stand above it. Destruction runs the other way and ends the
// connection first.
class ParameterListManagerTest : public ::testing::Test {
protected:
    // The text is copied out during the event, while the document is shared with whoever else
    // holds it, so its items can be compared by identity with the list's own variables.
    struct Change {
        std::string text;
        std::shared_ptr<fdt::VariablesDocument> document;
    };

    // The name must exist: an absent one gives a null parameter, which is dereferenced here.
    bool dirty(std::string_view name) { return list->GetParameterByName(name)->dirty(); }
    // An event that never came makes at() throw, which fails the test instead of reading past the
    // end.
    Names changedNames(size_t event) const { return namesOf(*changes.at(event).document->DtmVariables()); }

    std::shared_ptr<ParameterListManager> list = builtList();
    std::vector<Change> changes;
    // Taking the text as a std::string makes the event render it, so this listener covers the
    // conversion at every change.
    com::Connection connection = list->ParameterChanged.connect(
        [this](const std::string& text, const std::shared_ptr<fdt::VariablesDocument>& document) {
            changes.push_back({text, document});
        });
};

TEST_F(ParameterListManagerTest, AChangedValueIsReportedOnceAndMarksItsParameterDirty) {
    // The lower-case name must reach the variable defined as URV; the event below reports the
    // defined spelling.
    list->SetValueByName("urv", 100.0, fdt::fdt_float);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].document->nodeId(), "CHANGED");
    EXPECT_EQ(changedNames(0), Names{"URV"});
    // Item counts from 1. The document carries the list's own variable, not a copy of it.
    EXPECT_EQ(changes[0].document->DtmVariables()->Item(1), list->GetVariableByName("URV"));
    std::shared_ptr<fdt::VariablesDocument> parsed;
    fdt::VariablesConverter converter;
    // The text is parsed back so that it is checked by content, independent of the document sent
    // beside it.
    ASSERT_TRUE(converter.Read(changes[0].text, parsed)) << converter.errorString();
    EXPECT_EQ(namesOf(*parsed->DtmVariables()), Names{"URV"});
    EXPECT_TRUE(dirty("URV"));
    EXPECT_TRUE(list->ParametersAreDirty());

    // The step from 100.0 to 100.005 is 0.005 percent of the value, inside the tolerance. The new
    // value is dropped altogether, so the list still answers exactly 100.0.
    list->SetValueByName("URV", 100.005, fdt::fdt_float);
    EXPECT_EQ(changes.size(), 1u) << "within 0.01 percent is no change";
    EXPECT_EQ(list->GetValueByName("URV").toDouble(), 100.0);

    list->ResetDirtyFlags();
    EXPECT_FALSE(dirty("URV"));
    EXPECT_FALSE(list->ParametersAreDirty());
}

TEST_F(ParameterListManagerTest, TheChangeTextIsRenderedOnceAndEveryListenerTakingItGetsTheSame) {
    // Holds addresses, because equal text would not show that it was rendered only once. After the
    // store only the pointers are compared, never what they point to.
    std::vector<const std::string*> taken;
    const auto first = list->ParameterChanged.connect([&](const ChangedVariablesText& text, const auto&) {
        taken.push_back(&text.text());
    });
    // This listener goes through the conversion to a string reference, the other through text().
    // Were the conversion to yield a fresh string, the two addresses would differ.
    const auto second = list->ParameterChanged.connect([&](const std::string& text, const auto&) {
        taken.push_back(&text);
    });
    list->SetValueByName("URV", 100.0, fdt::fdt_float);
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], taken[1]) << "rendered once";
    // Writing the same document with the converter must give the event's text, so listeners of
    // either argument see the same content.
    std::string written;
    ASSERT_TRUE(fdt::VariablesConverter().Write(changes[0].document, written));
    EXPECT_EQ(changes[0].text, written);
}

// Every case runs on a list of its own, so the events and the dirty flag come from that case's
// stores alone.
TEST_F(ParameterListManagerTest, WhatCountsAsAChange) {
    struct Case {
        const char* label;
        std::function<void(ParameterListManager&)> act;
        const char* name;
        size_t events;
        bool dirty;
    };
    // The first two cases show that a new name springs up holding its type's default, 0 for a byte
    // and -/- for text. Storing that same default creates the parameter but reports nothing and
    // leaves it clean.
    const Case cases[] = {
        {"new byte at its default", [](auto& l) { l.SetValueByName("NEW_BYTE", 0, fdt::fdt_byte); }, "NEW_BYTE", 0,
         false},
        {"new text at its default", [](auto& l) { l.SetValueByName("NEW_TEXT", "-/-", fdt::fdt_ascii); }, "NEW_TEXT", 0,
         false},
        {"new byte with a value", [](auto& l) { l.SetValueByName("NEW_BYTE", 5, fdt::fdt_byte); }, "NEW_BYTE", 1, true},
        {"same bytes twice",
         [](auto& l) {
             // Byte arrays are not compared with what is held: each store counts, so two equal
             // ones give two events.
             l.SetValueByName("ADDITIONAL_STATUS", Bytes{1, 2}, fdt::fdt_hexString);
             l.SetValueByName("ADDITIONAL_STATUS", Bytes{1, 2}, fdt::fdt_hexString);
         },
         "ADDITIONAL_STATUS", 2, true},
        {"same text, padding aside",
         [](auto& l) {
             // Trailing blanks are padding, so the second text equals the first and only one event
             // comes.
             l.SetValueByName("TAG", "PT-100", fdt::fdt_packedAscii);
             l.SetValueByName("TAG", "PT-100  ", fdt::fdt_packedAscii);
         },
         "TAG", 1, true},
        {"a leading blank is a change",
         [](auto& l) {
             // Blanks in front belong to the text, unlike those behind it, hence two events.
             l.SetValueByName("TAG", "PT-100", fdt::fdt_packedAscii);
             l.SetValueByName("TAG", " PT-100", fdt::fdt_packedAscii);
         },
         "TAG", 2, true},
        {"stored without the dirty flag",
         [](auto& l) {
             // The flag given to SetParameterList governs dirtiness only; listeners still hear of
             // the new value.
             fdt::DtmVariableList values;
             values.Add(CreateVariable("URV", fdt::fdt_float, 20.0));
             l.SetParameterList(values, false);
         },
         "URV", 1, false},
        // What pages show of it changes: the placeholder they showed is now the device's value.
        {"a first reading equal to the value held",
         [](auto& l) {
             // The scope must be a named object to last through both stores. The first store
             // brings 0.0 over a held 0.0 and still gives an event, because the value becomes a
             // read one; the second finds value and origin alike and gives none.
             const ParameterListManager::OriginScope reading(l, ValueOrigin::Read);
             fdt::DtmVariableList values;
             values.Add(CreateVariable("URV", fdt::fdt_float, 0.0));
             l.SetParameterList(values, false);
             l.SetParameterList(values, false);
         },
         "URV", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto fresh = builtList();
        size_t events = 0;
        // Connected before the case acts, to the new list; the fixture's own list and its record
        // play no part here.
        const auto counting = fresh->ParameterChanged.connect([&](const auto&, const auto&) { ++events; });
        c.act(*fresh);
        EXPECT_EQ(events, c.events);
        // The parameter must exist by now even where no event was given, as for a new byte stored
        // at its default.
        EXPECT_EQ(fresh->GetParameterByName(c.name)->dirty(), c.dirty);
    }
}

TEST_F(ParameterListManagerTest, AValueUnderANewNameMakesAPersistentVariableWithoutAccess) {
    list->SetValueByName("new_byte", 7, fdt::fdt_byte);
    const auto parameter = list->GetParameterByName("NEW_BYTE");
    ASSERT_TRUE(parameter);
    // The spelling of the first store is kept as the variable's name, although every lookup
    // ignores case.
    EXPECT_EQ(parameter->DtmVariable()->name(), "new_byte");
    EXPECT_TRUE(parameter->persistent());
    EXPECT_FALSE(parameter->internal());
    EXPECT_FALSE(parameter->DtmVariable()->Value()->readAccess());
    EXPECT_FALSE(parameter->DtmVariable()->Value()->writeAccess());
    EXPECT_EQ(list->GetValueByName("NEW_BYTE").toDouble(), 7.0);
    // Nine internal variables, six defined ones and the new one make 16. A second entry for the
    // other spelling would make 17.
    EXPECT_EQ(list->AllVariables()->DtmVariables()->Count(), 16) << "one variable for names that differ in case";
}

TEST_F(ParameterListManagerTest, AValueUnderAnotherDataTypeReplacesTheVariableAndCountsAsAChange) {
    // Held on purpose: as long as the old variable lives, its address cannot be reused, so the
    // inequality below proves a new object. Whoever keeps a variable across such a store is left
    // with the old one.
    const auto before = list->GetVariableByName("URV");
    list->SetValueByName("URV", 7, fdt::fdt_unsigned);
    const auto after = list->GetVariableByName("URV");
    EXPECT_NE(after, before);
    EXPECT_EQ(list->GetTypeByName("URV"), fdt::fdt_unsigned);
    EXPECT_EQ(list->GetValueByName("URV").toDouble(), 7.0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].document->DtmVariables()->Item(1), after);
    EXPECT_TRUE(dirty("URV"));
}

// Whoever hands the store a value as entered takes the store's verdict, by either setter: a value
// refused is not stored and its refusal names it. What the device answered is stored as it came.
TEST(ParameterListManagerJudge, EveryValueEnteredIsJudgedByTheStoreAndNoValueReadIs) {
    // The sizes set the limits the refusals quote: one byte holds 0 to 255, and packed ASCII puts
    // a character in 6 bits, so the 6 bytes of TAG, 48 bits, hold 8 characters.
    const std::string definitions =
        test::command(35, "0", "write", "PV_UNIT,URV,TAG", "") + test::parameter("PV_UNIT", "byte", "size=\"1\"") +
        test::parameter("URV", "float", "size=\"4\"") + test::parameter("TAG", "packedAscii", "size=\"6\"");
    // An empty refusal marks the value that must be accepted; the loop derives all its other
    // expectations from that one field.
    const struct {
        const char* what;
        const char* name;
        com::Variant value;
        fdt::Fdt_dataType type;
        const char* refusal;
    } cases[] = {
        {"NaN", "URV", std::nan(""), fdt::fdt_float, "URV: The value is not a number (NaN)."},
        {"infinity", "URV", std::numeric_limits<double>::infinity(), fdt::fdt_float,
         "URV: The value is infinity, which is no number a user can enter."},
        {"a fraction for a code", "PV_UNIT", 32.5, fdt::fdt_byte, "PV_UNIT: The value 32.5 is not a whole number."},
        {"a code beyond its byte", "PV_UNIT", int16_t{300}, fdt::fdt_byte,
         "PV_UNIT: The value 300 does not fit its field of 1 byte (0 to 255)."},
        {"a character packed ASCII lacks", "TAG", "A~", fdt::fdt_packedAscii,
         "TAG: The character \"~\" has no place in the field's character set (packed ASCII)."},
        {"a text beyond its field", "TAG", "ABCDEFGHI", fdt::fdt_packedAscii,
         "TAG: The text \"ABCDEFGHI\" has 9 characters; its field holds 8."},
        // Beside the zero held: a single would hold it as that zero.
        {"a number a single holds only as zero", "URV", 1e-50, fdt::fdt_float,
         "URV: The value 1E-50 does not fit a single-precision float."},
        {"a value that fits", "URV", 2.5, fdt::fdt_float, ""},
    };
    // Each setter and each origin gets an untouched list, since a value stored by one would alter
    // the origin, dirty flag and change count seen by the next.
    const auto fresh = [&definitions] {
        auto list = std::make_shared<ParameterListManager>();
        list->Initialize(std::make_shared<xml::SchemaCache>());
        const auto root = test::loadDefinitions(definitions);
        list->SetCommandParameter(root, root->CmdParameter());
        return list;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool refused = *c.refusal != '\0';
        auto one = fresh();
        // SetValueByName answers with the refusal itself, empty when the value was stored. A
        // caller that ignores the answer does not learn that the value was turned down.
        EXPECT_EQ(one->SetValueByName(c.name, c.value, c.type), c.refusal);
        EXPECT_EQ(one->OriginOf(c.name).hasValue(), !refused) << "an origin only for a value held";
        EXPECT_EQ(one->Changes() == 0, refused) << "nothing changed by a refused value";
        auto list = fresh();
        fdt::DtmVariableList values;
        values.Add(CreateVariable(c.name, c.type, c.value));
        // The list setter collects refusals instead of throwing, so a refused value costs one
        // entry in the answer and leaves its parameter clean.
        EXPECT_EQ(list->SetParameterList(values, true), refused ? Names{c.refusal} : Names{});
        EXPECT_EQ(list->GetParameterByName(c.name)->dirty(), !refused);
        auto read = fresh();
        // Inside this scope the same values, NaN and overlong text among them, pass without
        // judgement and are marked as read.
        const ParameterListManager::OriginScope reading(*read, ValueOrigin::Read);
        EXPECT_EQ(read->SetValueByName(c.name, c.value, c.type), "") << "the device's answer is stored as it came";
        EXPECT_EQ(read->OriginOf(c.name).kind, ValueOrigin::Read);
    }
}

// What the device gives again at every read is the store's knowledge, by each variable's role:
// a status only a command reads, the running clock and the count of changes (which a command may
// set, but which move on their own), and the marks its answers set. Configuration a command
// writes, and the comment only a user gives, are work.
TEST_F(ParameterListManagerTest, TheDeviceGivenValuesAreKnownByTheirRole) {
    const Names given = list->DeviceGivenNames();
    const auto holds = [&](const std::string& name) {
        return std::find(given.begin(), given.end(), name) != given.end();
    };
    // The clock, the date and the change counter are not variables of this list, yet they are
    // named: the answer goes by role, whether or not a variable is present.
    for (const char* name : {"ADDITIONAL_STATUS", "CURRENT_TIME_OF_DAY", "CURRENT_DATE", "CONFIG_CHANGE_COUNTER",
                             "ZEB_DEVICE_UPLOAD", "ZEB_OUTPUT_CURRENT_FIXED"})
        EXPECT_TRUE(holds(name)) << name;
    // PV_UNIT and URV are read by command 15 too, but command 35 writes them, which makes them
    // configuration. ADDITIONAL_STATUS above has no writing command.
    for (const char* name : {"PV_UNIT", "URV", "ZEB_COMMENT", "ZEB_DOCUMENT_LINK", "POLL_ADDR"})
        EXPECT_FALSE(holds(name)) << name;
}

// A value's origin is its latest source. What the device gave and no one changed since is read; a
// value entered stays the user's work when the device's answer to its write gives it back, as read;
// a read that brings another value over an entry makes it read again, no one's work. The DTM's
// own values a user gives (a comment) are work; the data set's own defaults and the DTM's marks,
// whoever stores them, never are.
TEST_F(ParameterListManagerTest, AValuesOriginIsItsLatestSourceAndTheWorkIsWhatTheUserGaveAndStillHolds) {
    // The scope ends with each call, so a store made directly on the list afterwards counts as
    // entered again.
    const auto read = [&](const char* name, const com::Variant& value, fdt::Fdt_dataType type) {
        const ParameterListManager::OriginScope scope(*list, ValueOrigin::Read);
        list->SetValueByName(name, value, type);
    };
    // Sorted so that the expectations below do not depend on the order in which the names are
    // answered.
    const auto work = [&] {
        Names names = list->WorkNames();
        std::sort(names.begin(), names.end());
        return names;
    };
    {
        // Under the origin None a stored value is nobody's work, though ZEB_COMMENT may become
        // work later, as it does below.
        const ParameterListManager::OriginScope defaults(*list, ValueOrigin::None);
        list->SetValueByName("POLL_ADDR", 0, fdt::fdt_byte);
        list->SetValueByName("ZEB_COMMENT", "No comment", fdt::fdt_ascii);
    }
    // These two are stored outside any scope, just as a user's entry would be, and still must not
    // appear as work: their role outweighs the origin.
    list->SetValueByName("ZEB_DTM_REVISION", "5.2.1.0", fdt::fdt_ascii);
    list->SetValueByName("ZEB_DEVICE_UPLOAD", 1, fdt::fdt_byte);
    EXPECT_EQ(work(), Names{}) << "the data set's own defaults and the DTM's marks";
    // Three device values to start from: PV_UNIT is then entered and confirmed, TAG is entered and
    // overwritten, and URV is left alone.
    read("URV", 1.5, fdt::fdt_float);
    read("PV_UNIT", 32, fdt::fdt_byte);
    read("TAG", "READ", fdt::fdt_packedAscii);
    list->SetValueByName("PV_UNIT", 33, fdt::fdt_byte);
    // The answer equals the 33 entered just before, so PV_UNIT stays work. If any read took the
    // entry away, writing to the device would wipe the record of what the user changed.
    read("PV_UNIT", 33, fdt::fdt_byte); // the write's answer
    list->SetValueByName("TAG", "ENTERED", fdt::fdt_packedAscii);
    EXPECT_EQ(list->OriginOf("TAG").kind, ValueOrigin::Entered);
    EXPECT_EQ(work(), (Names{"PV_UNIT", "TAG"}));
    // Here the answer differs from the entered text, so the entry is gone, and TAG moves from the
    // work names to the read names.
    read("TAG", "READ AGAIN", fdt::fdt_packedAscii); // read again, another value
    EXPECT_EQ(list->OriginOf("TAG").kind, ValueOrigin::Read);
    // Not in set order: TAG is defined ahead of URV, but URV, which was read first, leads. PV_UNIT
    // is missing because its entry still stands.
    EXPECT_EQ(list->DeviceReadNames(), (Names{"URV", "TAG"}));
    list->SetValueByName("ZEB_COMMENT", "A COMMENT", fdt::fdt_ascii);
    EXPECT_EQ(work(), (Names{"PV_UNIT", "ZEB_COMMENT"}));
    // Entered again, the same value is an entry again.
    list->SetValueByName("TAG", "READ AGAIN", fdt::fdt_packedAscii);
    // The text is the one already held, so only the origin can have moved, from read back to
    // entered.
    EXPECT_EQ(list->OriginOf("TAG").kind, ValueOrigin::Entered);
    EXPECT_EQ(work(), (Names{"PV_UNIT", "TAG", "ZEB_COMMENT"}));
}

TEST_F(ParameterListManagerTest, AFailedStoreEndsTheCallWithoutAnEventAndKeepsWhatWasStored) {
    fdt::DtmVariableList values;
    // The first value is good and is stored before the second one fails, which is what the checks
    // at the end rely on.
    values.Add(CreateVariable("URV", fdt::fdt_float, 1.5));
    values.Add(CreateVariable("UNIV_CMD_REV", fdt::fdt_hexString, Bytes{1}));
    try {
        list->SetParameterList(values, true);
        // Without this the test would pass if the store went through, since the checks in the
        // catch block would not run.
        ADD_FAILURE() << "bytes stored into an unsigned variable";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::err::TypeMismatch);
    }
    // Nothing is rolled back: URV keeps 1.5 although the call threw, and no listener was told. A
    // caller that catches the error has to count on values changed without an event.
    EXPECT_EQ(list->GetValueByName("URV").toDouble(), 1.5);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ParameterListManagerTest, OneCallReportsEveryStoreInOrderInOneEvent) {
    fdt::DtmVariableList values;
    values.Add(CreateVariable("URV", fdt::fdt_float, 1.0));
    values.Add(CreateVariable("PV_UNIT", fdt::fdt_byte, 32));
    // URV comes a second time with another value, so both of its stores are real changes. They are
    // listed separately and in order, not merged into one entry.
    values.Add(CreateVariable("URV", fdt::fdt_float, 2.0));
    list->SetParameterList(values, true);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changedNames(0), (Names{"URV", "PV_UNIT", "URV"}));
}

TEST_F(ParameterListManagerTest, OnlyDirtyPersistentParametersMakeTheDataSetDirty) {
    // Neither of these two is persistent, so both carry the dirty flag without making the data set
    // dirty. PV_UNIT, persistent by its definition, then tips the answer.
    list->SetValueByName("RESPONSE_COM", 3, fdt::fdt_byte);
    list->SetValueByName("UNIV_CMD_REV", 7, fdt::fdt_unsigned);
    EXPECT_TRUE(dirty("RESPONSE_COM"));
    EXPECT_TRUE(dirty("UNIV_CMD_REV"));
    EXPECT_FALSE(list->ParametersAreDirty());
    list->SetValueByName("PV_UNIT", 32, fdt::fdt_byte);
    EXPECT_TRUE(list->ParametersAreDirty());
}

TEST_F(ParameterListManagerTest, LookupsByNameIgnoreCaseAndAnswerAbsentNamesPlainly) {
    // The order matters: 120 is passed over for not being below 100, 5 is taken, and 7 is not
    // reached. Picking the first id or the last would give another answer.
    for (int16_t id : {120, 5, 7}) {
        auto function = std::make_shared<CommandArgs::CXML_Functions>();
        function->functionId(id);
        list->GetParameterByName("URV")->Functions()->Add(function);
    }
    EXPECT_EQ(list->GetValueByName("urv").type(), com::VarType::Double);
    // Type and value are both compared: an absent name gives a 16-bit zero, not an empty value.
    EXPECT_TRUE(com::sameTypeAndValue(list->GetValueByName("NOPE"), com::Variant(int16_t{0})));
    EXPECT_EQ(list->GetTypeByName("pv_unit"), fdt::fdt_byte);
    EXPECT_EQ(list->GetTypeByName("NOPE"), fdt::fdt_dataType_Ndef);
    EXPECT_EQ(list->GetIdByName("Urv"), "id-URV");
    EXPECT_EQ(list->GetIdByName("NOPE"), "");
    EXPECT_EQ(list->GetParameterByName("NOPE"), nullptr);
    EXPECT_EQ(list->GetVariableByName("urv")->name(), "URV");
    EXPECT_EQ(list->GetVariableByName("NOPE"), nullptr);
    EXPECT_EQ(list->CommandsForVariableName("urv"), list->GetParameterByName("URV")->Commands());
    // Callers may loop over the answer without a null check: an absent name gives an empty
    // collection, unlike the parameter and variable lookups, which give null.
    EXPECT_EQ(list->CommandsForVariableName("NOPE")->Count(), 0);
    EXPECT_EQ(list->GetCommandByVariableName("urv"), 5) << "the first function id below 100";
    // Zero means a known variable without a function, -1 an unknown name; the two must stay apart.
    EXPECT_EQ(list->GetCommandByVariableName("PV_UNIT"), 0);
    EXPECT_EQ(list->GetCommandByVariableName("NOPE"), -1);
}

TEST_F(ParameterListManagerTest, ListsHoldTheVariablesThemselvesInSetOrder) {
    const Names definitions = {"UNIV_CMD_REV", "TAG", "PV_UNIT", "URV", "ADDITIONAL_STATUS", "HART_READ_ONLY_MODE"};
    // The expected set order is the internal variables first and then the parameters in the order
    // of their definitions.
    Names all = kInternalNames;
    all.insert(all.end(), definitions.begin(), definitions.end());

    const auto everything = list->AllVariables();
    EXPECT_EQ(everything->name(), "Parameter");
    EXPECT_EQ(namesOf(*everything->DtmVariables()), all);
    // Counted from 1, the fourth item is the fourth of the internal names, and it is the same
    // object that the lookup by name gives.
    EXPECT_EQ(everything->DtmVariables()->Item(4), list->GetVariableByName("ZEB_OUTPUT_CURRENT_FIXED"));

    const auto nonInternal = list->GetNonInternalParameter();
    EXPECT_EQ(nonInternal->name(), "External");
    EXPECT_EQ(namesOf(*nonInternal->DtmVariables()), definitions);
    EXPECT_EQ(nonInternal->DtmVariables()->Item("urv"), list->GetVariableByName("URV")) << "keyed by name";

    // Bears the same name as the list before it but holds less: only the variables whose
    // definitions say persistent. The name cannot tell the two lists apart.
    const auto external = list->GetExternalParameter();
    EXPECT_EQ(external->name(), "External");
    EXPECT_EQ(namesOf(*external->DtmVariables()), (Names{"PV_UNIT", "URV", "ADDITIONAL_STATUS"}));

    const auto persistent = list->GetPersistentParameter();
    EXPECT_EQ(persistent->name(), "Persistent");
    // Takes the internal names up to ZEB_DOCUMENT_LINK; the three response variables behind it are
    // not kept with a data set.
    Names expected(kInternalNames.begin(), kInternalNames.begin() + 6);
    // The record of the values' origins goes last, with every stored data set.
    expected.insert(expected.end(), {"PV_UNIT", "URV", "ADDITIONAL_STATUS", "HART_READ_ONLY_MODE", "ZEB_VALUE_ORIGINS"});
    EXPECT_EQ(namesOf(*persistent->DtmVariables()), expected);
    // The definition neither calls this parameter persistent nor gives it a writing command, so
    // persistence and write access both come from the list itself.
    const auto readOnlyMode = list->GetParameterByName("HART_READ_ONLY_MODE");
    EXPECT_TRUE(readOnlyMode->persistent());
    EXPECT_TRUE(readOnlyMode->DtmVariable()->Value()->readAccess());
    EXPECT_TRUE(readOnlyMode->DtmVariable()->Value()->writeAccess());

    EXPECT_EQ(namesOf(*list->VariablesForCommand(130, "Ab")->DtmVariables()), Names{"HART_READ_ONLY_MODE"});
    EXPECT_EQ(list->VariablesForCommand(130, "ab")->DtmVariables()->Count(), 0) << "the extension compares exactly";
    EXPECT_EQ(list->VariablesForCommand(35, "0")->name(), "");
    const auto found = list->VariableNamesForCommand(35, "0");
    Names names;
    for (const auto& name : *found)
        names.push_back(name);
    // The request of command 35 also starts with $0, which names no variable and so does not
    // appear.
    EXPECT_EQ(names, (Names{"PV_UNIT", "URV"}));
}

// The join key is written to the device only: no list that is saved, exported, handed to the
// frame or documented holds it, even when its definition calls it persistent.
TEST_F(ParameterListManagerTest, NoListThatLeavesTheDtmHoldsTheJoinKey) {
    auto keyed = std::make_shared<ParameterListManager>();
    keyed->Initialize(std::make_shared<xml::SchemaCache>());
    // Defined as persistent on purpose: the key would be in the persistent list by its definition,
    // so its absence shows that the list withholds it.
    const auto root = test::loadDefinitions(test::command(768, "0", "write", "KEY_VAL", "KEY_VAL") +
                                            test::parameter("KEY_VAL", "hexString", "persistent=\"true\" size=\"16\""));
    keyed->SetCommandParameter(root, root->CmdParameter());
    const auto holdsKey = [](const std::shared_ptr<fdt::VariableList>& list) {
        const Names names = namesOf(*list->DtmVariables());
        return std::find(names.begin(), names.end(), "KEY_VAL") != names.end();
    };
    // Shows first that the key exists in the list; otherwise the three checks below would pass for
    // want of a variable.
    EXPECT_TRUE(holdsKey(keyed->AllVariables()));
    EXPECT_FALSE(holdsKey(keyed->GetPersistentParameter()));
    EXPECT_FALSE(holdsKey(keyed->GetExternalParameter()));
    EXPECT_FALSE(holdsKey(keyed->GetNonInternalParameter()));
}

// The index a queue is built from answers for every command what the lookup of that one command
// answers: the same variables, in set order, each once.
TEST_F(ParameterListManagerTest, TheIndexByCommandHoldsWhatEachCommandsLookupAnswers) {
    // A command entry met twice on one variable still carries it once.
    auto twice = std::make_shared<CommandArgs::CXML_Commands>();
    twice->commandNumber(35);
    twice->commandExtension("0");
    // The definitions already gave URV an entry for command 35 with extension 0; this second,
    // equal one would list URV twice if entries were simply counted.
    list->GetParameterByName("URV")->Commands()->Add(twice);

    const auto index = list->VariablesByCommand();
    // An empty index would let the loop below pass without checking anything.
    ASSERT_FALSE(index.empty());
    for (const auto& [key, variables] : index) {
        SCOPED_TRACE(key);
        // A key is the command number, a hyphen and the extension, so 130-Ab splits into 130 and
        // Ab. The first hyphen is the divider, as numbers here are not negative.
        const auto hyphen = key.find('-');
        const auto number = static_cast<int16_t>(std::stoi(key.substr(0, hyphen)));
        const auto expected = list->VariablesForCommand(number, key.substr(hyphen + 1));
        ASSERT_EQ(variables->DtmVariables()->Count(), expected->DtmVariables()->Count());
        for (long i = 1; i <= expected->DtmVariables()->Count(); ++i)
            EXPECT_EQ(variables->DtmVariables()->Item(i), expected->DtmVariables()->Item(i));
    }
    // URV stands here once, despite its doubled entry.
    EXPECT_EQ(namesOf(*index.at("35-0")->DtmVariables()), (Names{"PV_UNIT", "URV"}));
    EXPECT_EQ(index.count("130-ab"), 0u) << "the extension compares exactly";
}

// A download indexes the variables of its own commands: the others stay unmade, so a thousand
// data sets do not each make every variable a command carries.
TEST_F(ParameterListManagerTest, TheIndexOfTheWantedCommandsHoldsTheirVariablesAloneAndMakesNoOther) {
    // Needs a list on which no variable has been looked up, because a lookup makes the variable
    // and would blur what the index made.
    const auto fresh = builtList();
    // No definition carries command 99, which shows that a wanted command without variables is
    // left out and not given an empty list.
    const auto index = fresh->VariablesByCommand({"35-0", "13-0", "99-0"});
    Names keys;
    for (const auto& [key, variables] : index)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (Names{"13-0", "35-0"})) << "a command that carries nothing has no entry";
    EXPECT_EQ(namesOf(*index.at("35-0")->DtmVariables()), (Names{"PV_UNIT", "URV"}));
    EXPECT_EQ(index.at("35-0")->DtmVariables()->Item(2), fresh->GetVariableByName("URV")) << "the variable itself";
    EXPECT_EQ(namesOf(*index.at("13-0")->DtmVariables()), Names{"TAG"});
    Names made;
    // Each shape pairs a position with its variable, null as long as that variable has not been
    // made. Walking the shapes makes none, so they can serve as the witness.
    for (const auto& [variable, position] : fresh->NonInternalShapes().variables)
        if (variable)
            made.push_back(variable->name());
    // Exactly the variables of commands 13 and 35, in set order, so TAG leads although 35-0 was
    // asked for first.
    EXPECT_EQ(made, (Names{"TAG", "PV_UNIT", "URV"}));
}

// An answer's layout and a frame's document are checked against the list by reading it: what a
// read entry says is what the variable says once made, and reading makes nothing.
TEST_F(ParameterListManagerTest, AnEntryReadByNameSaysWhatItsVariableSaysAndMakesNothing) {
    // Defined and internal names are mixed, some in another case, since reading must find an entry
    // just as the lookup does.
    const Names names = {"UNIV_CMD_REV", "tag", "PV_UNIT", "Urv", "ADDITIONAL_STATUS", "HART_READ_ONLY_MODE",
                         "ZEB_COMMENT", "POLL_ADDR", "RESPONSE_COM"};
    // Two lists are needed: GetParameterByName makes the variable it returns, so comparing within
    // one list would spoil the proof that reading makes none.
    const auto fresh = builtList();
    const auto made = builtList();
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto entry = fresh->ReadEntryByName(name);
        ASSERT_TRUE(entry);
        const auto parameter = made->GetParameterByName(name);
        EXPECT_EQ(entry->name(), parameter->DtmVariable()->name());
        EXPECT_EQ(entry->dataType(), GetVariableDataType(parameter->DtmVariable()));
        EXPECT_EQ(entry->size(), parameter->size());
    }
    EXPECT_FALSE(fresh->ReadEntryByName("NOPE"));
    // Has to run before the next loop, which calls GetParameterByName on this very list and so
    // makes variables.
    for (const auto& [variable, position] : fresh->NonInternalShapes().variables)
        EXPECT_EQ(variable, nullptr) << "made at " << position;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto commands = fresh->ReadEntryByName(name)->commands();
        // Compared as pointers: the read entry hands out the collection itself, so a change made
        // through it would reach the parameter as well.
        EXPECT_EQ(commands, fresh->GetParameterByName(name)->Commands()) << "the definition's own collection";
    }

    // A list taken whole, and a variable replaced by a value of another type, read as they stand.
    const auto whole = made->variables();
    // Changing the type swaps the variable behind the name; the entry must follow the new one and
    // not the float of the definition.
    made->SetValueByName("URV", 7, fdt::fdt_unsigned);
    const auto entry = made->ReadEntryByName("urv");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->dataType(), fdt::fdt_unsigned);
    EXPECT_EQ(entry->name(), "URV");
    EXPECT_FALSE(made->ReadEntryByName("NOPE"));
}

TEST_F(ParameterListManagerTest, VariablesForAFunctionAreNamedAfterIt) {
    // The ids 108 and 0 have no title of their own and share ErrorParameter, yet their variables
    // are still found: the title does not decide the content.
    const std::pair<int32_t, const char*> cases[] = {
        {101, "Identification"}, {102, "Configuration"},    {103, "Observation"},
        {104, "Diagnosis"},      {105, "Parameterization"}, {106, "Simulation"},
        {107, "Compare"},        {307, "Device Communication Statistics"},
        {1001, "Wireless Configuration"}, {108, "ErrorParameter"}, {0, "ErrorParameter"},
    };
    for (const auto& [id, name] : cases) {
        auto function = std::make_shared<CommandArgs::CXML_Functions>();
        function->functionId(static_cast<int16_t>(id));
        // All ids go onto one parameter, so each lookup must pick its own id out of the many that
        // TAG carries.
        list->GetParameterByName("TAG")->Functions()->Add(function);
    }
    for (const auto& [id, name] : cases) {
        SCOPED_TRACE(id);
        const auto variables = list->VariablesForFunction(id);
        EXPECT_EQ(variables->name(), name);
        EXPECT_EQ(namesOf(*variables->DtmVariables()), Names{"TAG"});
    }
    // An id no parameter carries gives an empty list, not null.
    EXPECT_EQ(list->VariablesForFunction(999)->DtmVariables()->Count(), 0);
}

TEST_F(ParameterListManagerTest, TheListHasOneHARTVersionAndTheHART6Rules) {
    const auto first = list->GetInstanceofHARTVersion();
    first->SetHARTVersion(7, 129);
    EXPECT_EQ(list->GetInstanceofHARTVersion(), first);
    // The version set through the first reference shows through the second call, so all users of
    // the list see one state.
    EXPECT_EQ(list->GetInstanceofHARTVersion()->GetVersion(), HART7Wireless);

    // Initialised but never given definitions, hence without the variable the question depends on;
    // the answer is then a plain no, not an error.
    auto bare = std::make_shared<ParameterListManager>();
    bare->Initialize(nullptr);
    EXPECT_FALSE(bare->IsHART6OrLater()) << "a list without UNIV_CMD_REV";
    // The limit lies between 5 and 6, so both sides of it are covered, with 7 for what comes
    // later.
    const std::pair<int, bool> revisions[] = {{5, false}, {6, true}, {7, true}};
    for (const auto& [revision, later] : revisions) {
        list->SetValueByName("UNIV_CMD_REV", revision, fdt::fdt_unsigned);
        EXPECT_EQ(list->IsHART6OrLater(), later) << revision;
    }
    // The commands form two blocks, 7 to 9 and 20 to 22. The refused numbers below include 6, 10
    // and 23, neighbours just outside them.
    for (int16_t number : {7, 8, 9, 20, 21, 22})
        EXPECT_TRUE(ParameterListManager::IsHART6Command(number)) << number;
    for (int16_t number : {6, 10, 23, 0, 48})
        EXPECT_FALSE(ParameterListManager::IsHART6Command(number)) << number;
}

TEST_F(ParameterListManagerTest, OperationsWriteTheirTraceLines) {
    auto& debugger = testenv::debugger();
    debugger.clear(); // only the lines from here on
    // Adds the prefix and tab that stand before each traced message, so the expected strings hold
    // the message alone. They must match to the letter, trailing blank included.
    auto traced = [&](const std::string& line) { return debugger.contains("QZ: \t" + line); };
    list->SetValueByName("URV", 1.0, fdt::fdt_float);
    for (const char* line : {"ParameterListmanager --> SetValueByName started",
                             "ParameterListmanager --> SetValueByNameWithDirtyFlag started",
                             "ParameterListmanager --> InformClients ended", "ParameterListmanager --> SetValueByName ended"})
        EXPECT_TRUE(traced(line)) << line;
    // An empty list is enough: the start of the call is traced even when there is nothing to
    // store.
    list->SetParameterList(fdt::DtmVariableList(), true);
    EXPECT_TRUE(traced("ParameterListManager --> SetParameterList started"));
    list->ResetDirtyFlags();
    EXPECT_TRUE(traced("ParameterListManager --> ResetDirtyFlags --> Start"));
    EXPECT_TRUE(traced("ParameterListManager --> ResetDirtyFlags --> End"));

    // Set before the resource server because the server's trace lines quote the tag. Called
    // without an argument, the same name answers the tag instead of setting it.
    list->SetSystemTag("HART-1");
    EXPECT_EQ(list->SetSystemTag(), "HART-1");
    auto resources = std::make_shared<plinth::ResourceServer>();
    // Given before the server is handed over, since the language id is traced at that moment.
    resources->SetLanguageId(1031);
    list->SetResourceServer(resources);
    EXPECT_EQ(list->SetResourceServer(), resources);
    for (const char* line : {"ParameterListManager --> SetSystemTag to [HART-1] ",
                             "ParameterListManager --> SetSystemTag returing [HART-1] ",
                             "ParameterListManager --> SetResourceServer to [HART-1] ",
                             "ParameterListManager --> SetResourceServer --> m_globalresourceserver.LanguageId: 1031 For "
                             "[HART-1] ",
                             "ParameterListManager --> SetResourceServer returing [HART-1] "})
        EXPECT_TRUE(traced(line)) << line;

    auto function = std::make_shared<CommandArgs::CXML_Functions>();
    function->functionId(12);
    list->GetParameterByName("URV")->Functions()->Add(function);
    // The last check is for a line that must be absent, so nothing traced earlier may remain.
    debugger.clear();
    // The id 12 is below 100, so the search succeeds and leaves before the closing trace line is
    // written.
    EXPECT_EQ(list->GetCommandByVariableName("URV"), 12);
    EXPECT_TRUE(traced("ParameterListmanager --> GetCommandByVariableName started"));
    EXPECT_FALSE(traced("ParameterListmanager --> GetCommandByVariableName ended")) << "a function id was found";
}

TEST(ParameterListManagerRelease, ReleaseDropsEverythingTheListHeld) {
    // Counts are taken before the list exists and compared as a base, so objects kept alive
    // elsewhere in the test program do not disturb the result.
    const long objects = com::Object::liveCount();
    const long lists = com::InstanceCount::of("ParameterListManager");
    const long versions = com::InstanceCount::of("HARTVersion");
    auto& debugger = testenv::debugger();
    debugger.clear(); // only the lines from here on
    {
        // The block is what releases the list: its only owner goes out of scope at the closing
        // brace, after the list has been filled with everything it can hold here.
        auto list = builtList();
        list->GetInstanceofHARTVersion();
        list->SetSystemTag("HART-1");
        list->SetResourceServer(std::make_shared<plinth::ResourceServer>());
        list->SetValueByName("URV", 3.0, fdt::fdt_float); // a pending record with its table server
        list->SetResourceServer(nullptr);
        // Clears the lines of the setup, so that what remains afterwards was written by the
        // release alone.
        debugger.clear();
    }
    // Order counts: the name is traced while the list still has it, and the version object goes
    // before the list reports its own end. Each count is the one left after the object is gone,
    // hence equal to its base.
    const Names expected = {"QZ: \tParameterListManager --> Class_Terminate", "QZ: \tParameterListManager: Offline",
                            "PD MemoryCount HARTVersion Terminated : " + std::to_string(versions),
                            "PD MemoryCount ParameterListManager Terminated : " + std::to_string(lists),
                            "QZ: \tParameterListManager <-- Class_Terminate"};
    EXPECT_EQ(debugger.lines(), expected);
    // Catches what the trace cannot show, such as variables, records or definitions kept alive by
    // a cycle of shared pointers.
    EXPECT_EQ(com::Object::liveCount(), objects);
}

} // namespace
} // namespace PandevDtm
