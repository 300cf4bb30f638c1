// The command definitions of a DTM instance: the default and device type files, the command
// table, the file search, the identity rules and the request parameters of a command.
#include "core/hart/GenericCommandManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/CommandDefinitionFiles.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/tests/InstalledDtm.h"

#include "PandevCommand/CXMLLoad.h"
#include "com/Conversions.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using test::command;
using test::commented;
using test::kIdentity;
using test::parameter;
using test::projectScript;

// Drops the message kind and keeps the order. Comparing the whole vector also catches a message
// too many, which a search for one text would miss.
std::vector<std::string> texts(const std::vector<plinth::UserMessage>& messages) {
    std::vector<std::string> all;
    for (const auto& message : messages)
        all.push_back(message.text);
    return all;
}

using CommandDefinitions = test::InstalledDtm;

// The shipped file is parsed a second time with the plain loader and serves as the expected
// content, so the test follows the file without a list of commands of its own.
TEST_F(CommandDefinitions, WithoutDeviceFilesEveryDefaultCommandIsInTheTableAsAStandardCommand) {
    // Until defaults have been loaded there is nothing to compare with, and the answer is true for
    // any command, even one with a made-up extension. Once they are loaded, 128 is no longer
    // standard.
    EXPECT_TRUE(GenericCommandManager().IsStandardCommand(128, "x")) << "before the defaults ever loaded";

    auto main = open();
    const auto definitions = commands(main);
    EXPECT_TRUE(definitions->HasDefaultCommands());
    EXPECT_EQ(definitions->ManufacturerID(), 0);
    EXPECT_EQ(definitions->DeviceTypeID(), 0);

    PandevCommand::CXMLLoad loader;
    std::shared_ptr<PandevCommand::CXML_FDT> shipped;
    ASSERT_TRUE(loader.Load(defaultFile().string(), shipped, nullptr)) << loader.errorString();
    // Guards against an empty file, with which the loop below would pass without checking
    // anything.
    ASSERT_GT(shipped->HARTCommand()->Count(), 0);
    for (const auto& definition : *shipped->HARTCommand()) {
        const auto number = definition->commandNumber();
        const auto& extension = definition->commandExtension();
        SCOPED_TRACE(number);
        const auto held = definitions->GetCommand(number, extension);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->commandComment(), definition->commandComment());
        EXPECT_TRUE(definitions->IsStandardCommand(number, extension));
    }
    EXPECT_FALSE(definitions->IsStandardCommand(128, "0"));
    EXPECT_FALSE(definitions->IsStandardCommand(3, "")) << "the extension is part of the command";
    EXPECT_TRUE(messages(main).empty());
}

// Extension "0" and an empty extension are different keys, so both definitions of command 3 live
// side by side and neither lookup falls back to the other.
TEST_F(CommandDefinitions, KeysJoinTheNumberAndTheExtensionAsWritten) {
    writeDefaults(kIdentity + commented(3, "0", "extension zero") + commented(3, "", "no extension") +
                  parameter("PV", "float", "size=\"4\""));
    auto main = open();
    const auto definitions = commands(main);
    ASSERT_TRUE(definitions->GetCommand(3, "0"));
    ASSERT_TRUE(definitions->GetCommand(3, ""));
    EXPECT_EQ(definitions->GetCommand(3, "0")->commandComment(), "extension zero");
    EXPECT_EQ(definitions->GetCommand(3, "")->commandComment(), "no extension");
    EXPECT_FALSE(definitions->GetCommand(3, "1"));
    EXPECT_FALSE(definitions->GetCommand(30, "0"));
    // An unknown command gives an empty list, not null, so callers can count and walk the result
    // without a check.
    EXPECT_EQ(definitions->GetResponseCodesForCommand(30, "0")->Count(), 0);
    EXPECT_EQ(definitions->GetRequestParametersForCommand(30, "0")->Count(), 0);
}

// Default commands win over a device file's commands of the same key, but the device file wins for
// parameters. Both rules are checked on one file, and then undone by changing the type.
TEST_F(CommandDefinitions, DeviceFileAddsItsCommandsAndOverridesDefaultParametersUntilTheTypeChanges) {
    writeDeviceFile("38_201_5_9_cmd.xml", commented(3, "0", "the device's own command 3") +
                                              commented(128, "0", "device variable", "DEV_VAR") +
                                              parameter("PV", "float", "size=\"4\"") +
                                              parameter("DEV_VAR", "float", "size=\"4\""));
    auto main = open();
    const auto definitions = commands(main);
    const auto defaultThree = definitions->GetCommand(3, "0");
    ASSERT_TRUE(defaultThree);
    // Opening the DTM may already have reset the functions, so the test compares against this
    // starting count and not against zero.
    const int resets = projectScript.resets;

    // The identity is passed in variables because SetDeviceType can write back through its
    // arguments, as it does when it refuses an identity.
    int32_t manufacturer = 38;
    int32_t type = 201;
    // Version "5.1" contributes only its major part: 38, 201, 5 and language 9 lead to
    // 38_201_5_9_cmd.xml.
    definitions->SetDeviceType(manufacturer, type, "5.1");
    EXPECT_FALSE(definitions->HasDefaultCommands());
    // Comparing pointers is stronger than comparing texts: the table still holds the very object
    // from the default file, although the device file defines command 3 too.
    EXPECT_EQ(definitions->GetCommand(3, "0"), defaultThree) << "a standard command keeps its default definition";
    ASSERT_TRUE(definitions->GetCommand(128, "0"));
    EXPECT_FALSE(definitions->IsStandardCommand(128, "0"));
    EXPECT_EQ(offline(main)->GetVariableByName("PV")->descriptor(), "Comment of PV") << "the device's definition";
    EXPECT_TRUE(offline(main)->GetVariableByName("DEV_VAR"));
    EXPECT_EQ(projectScript.resets, resets + 1) << "the functions follow the definitions";

    // No file exists for type 202, so changing the type alone brings the defaults back. Command
    // 128 goes with the old file, while command 3 is still the same object as at the start.
    definitions->DeviceTypeID(202);
    EXPECT_TRUE(definitions->HasDefaultCommands());
    EXPECT_FALSE(definitions->GetCommand(128, "0"));
    EXPECT_EQ(definitions->GetCommand(3, "0"), defaultThree);
    EXPECT_TRUE(messages(main).empty());
}

// The list runs from the most to the least preferred name. The version outranks the language:
// 38_201_5_9 is taken before 38_201_7, although 7 is the current language.
TEST_F(CommandDefinitions, SearchPrefersTheRevisionThenTheCurrentLanguage) {
    const std::vector<std::string> inOrder = {"38_201_5_7_cmd.xml", "38_201_5_9_cmd.xml", "38_201_7_cmd.xml",
                                              "38_201_9_cmd.xml"};
    // Each file carries its own name as the device comment, which is how the loop below can tell
    // which one was loaded.
    for (const auto& name : inOrder)
        writeDeviceFile(name, commented(128, "0", name), name);
    auto main = open();
    // The language goes in before the device type, because setting the type already starts the
    // first search.
    main->DtmKernel()->ResourceServer()->SetLanguageId(7);
    const auto definitions = commands(main);
    int32_t manufacturer = 38;
    int32_t type = 201;
    definitions->SetDeviceType(manufacturer, type, "5.1");
    // Each file found is taken away in turn; a reload finds the next.
    for (const auto& name : inOrder) {
        // Each round first checks the file now loaded, then deletes it and reloads for the next
        // round. After the fourth file nothing is left to find, and the defaults take over.
        EXPECT_EQ(definitions->Commands()->deviceComment(), name);
        EXPECT_FALSE(definitions->HasDefaultCommands());
        std::filesystem::remove(project() / name);
        definitions->ReloadCommandDefinitions();
    }
    EXPECT_TRUE(definitions->HasDefaultCommands());
    EXPECT_FALSE(definitions->GetCommand(128, "0"));
    EXPECT_TRUE(messages(main).empty());
}

// A device type without a version: the file the command editor saves (major version 1) is taken,
// and the names taken before (major version 0, no version part) still are.
TEST_F(CommandDefinitions, WithoutAVersionTheEditorsNameIsFoundAndTheOlderNamesStillAre) {
    // With an empty version the search tries major version 1, then 0, then the name without a
    // version part, here all for language 9.
    const std::vector<std::string> inOrder = {"38_201_1_9_cmd.xml", "38_201_0_9_cmd.xml", "38_201_9_cmd.xml"};
    for (const auto& name : inOrder)
        writeDeviceFile(name, commented(128, "0", name), name);
    auto main = open();
    const auto definitions = commands(main);
    int32_t manufacturer = 38;
    int32_t type = 201;
    definitions->SetDeviceType(manufacturer, type, "");
    for (const auto& name : inOrder) {
        SCOPED_TRACE(name);
        EXPECT_EQ(definitions->Commands()->deviceComment(), name);
        EXPECT_FALSE(definitions->HasDefaultCommands());
        // The device files here declare command 128 only, so MFR_ID must come from the defaults,
        // which stay in force beside a device file.
        EXPECT_TRUE(offline(main)->GetVariableByName("MFR_ID"));
        std::filesystem::remove(project() / name);
        definitions->ReloadCommandDefinitions();
    }
    EXPECT_TRUE(definitions->HasDefaultCommands());
    EXPECT_TRUE(messages(main).empty());
}

// A file of the device type that the lookup does not take is named with the reason, once.
// A definitions file cannot make the device's own values configuration: a write of its identity,
// counters or process values is left out, the user told once as the file loads, and each stays the
// device's, whatever the file declares. A write of configuration alone stays.
TEST_F(CommandDefinitions, AWriteOfTheDevicesOwnValuesIsLeftOutAndToldOnceAsTheFileLoads) {
    // Three writes cover the cases: 134 carries only a value of the device, 135 mixes such values
    // with a configuration value, and 136 carries configuration alone. Command 128 is a read and
    // is not affected.
    writeDeviceFile("38_201_5_9_cmd.xml",
                    commented(128, "0", "device variable", "DEV_VAR") +
                        command(134, "0", "write", "DEVICE_ID_NUMBER", "DEVICE_ID_NUMBER") +
                        command(135, "0", "write", "DEV_VAR,PV,PV_CURR,PV", "DEV_VAR,PV,PV_CURR") +
                        command(136, "0", "write", "DEV_VAR", "DEV_VAR") + parameter("PV", "float", "size=\"4\"") +
                        parameter("PV_CURR", "float", "size=\"4\"") + parameter("DEV_VAR", "float", "size=\"4\""));
    writeDefaults(kIdentity + commented(3, "0", "process values", "PV_CURR,PV"));
    auto main = open();
    const auto definitions = commands(main);
    int32_t manufacturer = 38;
    int32_t type = 201;
    definitions->SetDeviceType(manufacturer, type, "5.1");
    ASSERT_FALSE(definitions->HasDefaultCommands());
    EXPECT_FALSE(definitions->GetCommand(134, "0"));
    EXPECT_FALSE(definitions->GetCommand(135, "0")) << "a write that carries one is left out whole";
    EXPECT_TRUE(definitions->GetCommand(136, "0"));
    ASSERT_EQ(messages(main).size(), 1u);
    const std::string told = messages(main).front().text;
    // The text names the commands left out, each with the offending variables. PV appears once
    // although command 135 lists it twice, and DEV_VAR is not mentioned, since it is not the
    // reason.
    EXPECT_NE(told.find("38_201_5_9_cmd.xml declares writes of values that are the device's own; they are left "
                        "out: command 134 (DEVICE_ID_NUMBER), command 135 (PV, PV_CURR)."),
              std::string::npos)
        << told;

    const auto list = offline(main);
    using Role = ParameterListManager::VariableRole;
    // The file declares PV and PV_CURR as parameters of its own, yet that does not change their
    // role.
    for (const char* own : {"DEVICE_ID_NUMBER", "PV", "PV_CURR"})
        EXPECT_EQ(list->RoleOf(own), Role::Device) << own;
    EXPECT_EQ(list->RoleOf("DEV_VAR"), Role::Configuration);
    // With 134 and 135 gone, no write command remains that covers these values, so the search
    // returns an empty list. For DEV_VAR it finds 136.
    EXPECT_TRUE(definitions->HighestCommonCommands({"DEVICE_ID_NUMBER", "PV", "PV_CURR"}, true).empty());
    EXPECT_EQ(definitions->HighestCommonCommands({"DEV_VAR"}, true), (GenericCommandManager::CommandList{{136, "0"}}));

    // Setting the same identity again must not repeat the warning.
    definitions->SetDeviceType(manufacturer, type, "5.1");
    EXPECT_EQ(messages(main).size(), 1u) << "told once, as the file loads";
}

// Each file misses in one respect only. The first has the right language but major version 2, the
// second has major version 1 but language 1031, and the third belongs to type 202 and must not be
// mentioned at all.
TEST_F(CommandDefinitions, AFileOfTheDeviceTypeThatIsNotTakenIsNamedWithTheReasonOnce) {
    writeDeviceFile("38_201_2_9_cmd.xml", commented(128, "0", "device variable"));
    writeDeviceFile("38_201_1_1031_cmd.xml", commented(129, "0", "device variable"));
    writeDeviceFile("38_202_2_9_cmd.xml", commented(130, "0", "another device type"));
    auto main = open();
    const auto definitions = commands(main);
    int32_t manufacturer = 38;
    int32_t type = 201;
    definitions->SetDeviceType(manufacturer, type, "1.0");
    // The reload runs the same search with the same result; the single message expected below
    // shows that the explanation is not repeated.
    definitions->ReloadCommandDefinitions();
    EXPECT_TRUE(definitions->HasDefaultCommands());
    EXPECT_FALSE(definitions->GetCommand(128, "0"));
    // All reasons are gathered into one message, a line for each file, with 1_1031 ahead of 2_9
    // and the consequence at the end.
    const std::string expected =
        "The command definitions file 38_201_1_1031_cmd.xml of the device type is not used: it is made for "
        "language 1031, while the DTM looks for language 9.\r\n"
        "The command definitions file 38_201_2_9_cmd.xml of the device type is not used: it is made for major "
        "version 2, while the device type's version \"1.0\" looks for major version 1.\r\n"
        "The default command definitions are used.";
    EXPECT_EQ(texts(messages(main)), std::vector<std::string>{expected});
    ASSERT_EQ(messages(main).size(), 1u);
    EXPECT_EQ(messages(main).front().kind, plinth::UserMessage::Kind::Warning);
}

// Two DTMs of one device type share its file; one reloads it after it changed on disk (an editor
// saved it). The other keeps the definitions it loaded, which never mix with the new ones, and is
// told once that they are no longer the file's; the one that reloaded is not.
TEST_F(CommandDefinitions, ADtmWhoseFileIsReadAnewByAnotherIsToldItKeepsWhatItLoaded) {
    writeDeviceFile("38_201_1_9_cmd.xml", commented(128, "0", "before"));
    // Both DTMs stay open throughout, so the second still uses the old parsed file when the first
    // one reads the new content.
    std::vector<std::shared_ptr<Main>> dtms = {open(), open()};
    for (const auto& main : dtms) {
        int32_t manufacturer = 38;
        int32_t type = 201;
        commands(main)->SetDeviceType(manufacturer, type, "");
        ASSERT_TRUE(commands(main)->GetCommand(128, "0"));
    }
    writeDeviceFile("38_201_1_9_cmd.xml", commented(128, "0", "after, and longer") + commented(129, "0", "added"));
    commands(dtms[0])->ReloadCommandDefinitions();
    // The second reload finds the file as the first left it, so the other DTM must not be told
    // again.
    commands(dtms[0])->ReloadCommandDefinitions();

    EXPECT_EQ(commands(dtms[0])->GetCommand(128, "0")->commandComment(), "after, and longer");
    EXPECT_TRUE(commands(dtms[0])->GetCommand(129, "0"));
    EXPECT_TRUE(messages(dtms[0]).empty());
    // The DTM that did not reload keeps its table whole: it has the old text of 128 and no 129,
    // not a mixture of both editions.
    EXPECT_EQ(commands(dtms[1])->GetCommand(128, "0")->commandComment(), "before");
    EXPECT_FALSE(commands(dtms[1])->GetCommand(129, "0"));
    const auto told = messages(dtms[1]);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().kind, plinth::UserMessage::Kind::Warning);
    // The message shows the path in the platform's native form, so the expected text is built with
    // the same conversion.
    EXPECT_EQ(told.front().text, "The command definitions file " +
                                     os::nativePath((project() / "38_201_1_9_cmd.xml").string()).string() +
                                     " changed on disk. This DTM keeps the definitions it loaded from it before "
                                     "until it loads them again.");
}

// The changed file is parsed again whenever the DTMs on its new content all closed and another
// DTM loads it: a DTM still on the old definitions hears of each change of the file once, not of
// each parse.
TEST_F(CommandDefinitions, EachChangeOfTheFileIsToldOnceHoweverOftenItIsParsed) {
    writeDeviceFile("38_201_1_9_cmd.xml", commented(128, "0", "before"));
    // Counts just the messages about a changed file, so any other message the DTM may receive does
    // not disturb the comparison.
    const auto toldChanged = [](const std::shared_ptr<Main>& main) {
        const auto told = texts(messages(main));
        return std::count_if(told.begin(), told.end(),
                             [](const std::string& text) { return text.find(" changed on disk.") != std::string::npos; });
    };
    // The tag is returned with the DTM because the caller drops its pointer before closing and
    // then has no object left to ask. It is built from m_opened, so it has to be formed before
    // another DTM is opened.
    const auto typed = [this] {
        const auto main = open();
        int32_t manufacturer = 38;
        int32_t type = 201;
        commands(main)->SetDeviceType(manufacturer, type, "");
        return std::make_pair(main, "HART-" + std::to_string(m_opened));
    };
    // This DTM is held to the end and does not reload, which makes it the one that has to be told.
    const auto stale = typed().first;
    ASSERT_EQ(commands(stale)->GetCommand(128, "0")->commandComment(), "before");

    for (const char* content : {"after, and longer", "changed again, and longer still"}) {
        SCOPED_TRACE(content);
        writeDeviceFile("38_201_1_9_cmd.xml", commented(128, "0", content));
        // Taken anew for each content, so the expected increase is one per change: one message
        // after the first edit and two after the second.
        const long toldBefore = toldChanged(stale);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            auto [another, tag] = typed();
            EXPECT_EQ(commands(another)->GetCommand(128, "0")->commandComment(), content);
            EXPECT_EQ(toldChanged(another), 0) << "a DTM that reads the file anew takes what it read";
            // The test's pointer goes before the close, so that it does not keep the DTM, and with
            // it the parsed new content, alive into the next round.
            another.reset();
            ASSERT_TRUE(m_frame->CloseDtm(tag, false));
            // The expected number is the same in all three rounds: the first round adds the
            // message, and the parses in rounds 1 and 2 add none.
            EXPECT_EQ(toldChanged(stale), toldBefore + 1);
        }
    }
    EXPECT_EQ(commands(stale)->GetCommand(128, "0")->commandComment(), "before");
}

// Setting a device type and reloading differ in what they read: the first may go on with the file
// already loaded, while the second goes back to the disk.
TEST_F(CommandDefinitions, TheSameFileLoadsOnceAndAReloadReadsItAgain) {
    writeDefaults(kIdentity);
    auto main = open();
    const auto definitions = commands(main);
    const int resets = projectScript.resets;
    // Written after the DTM has loaded its defaults, so command 50 can appear only if the file is
    // read again.
    writeDefaults(kIdentity + commented(50, "0", "added later", "MFR_ID"));

    // A device type without a file of its own keeps the default file already read.
    int32_t manufacturer = 38;
    int32_t type = 201;
    definitions->SetDeviceType(manufacturer, type, "");
    EXPECT_TRUE(definitions->HasDefaultCommands());
    EXPECT_FALSE(definitions->GetCommand(50, "0"));
    // An unchanged count shows that nothing was rebuilt: no new definitions means no reset of the
    // project functions either.
    EXPECT_EQ(projectScript.resets, resets);

    definitions->ReloadCommandDefinitions();
    EXPECT_TRUE(definitions->GetCommand(50, "0"));
    EXPECT_TRUE(definitions->IsStandardCommand(50, "0"));
    // The reload replaces the definitions, so the functions are reset exactly once for it.
    EXPECT_EQ(projectScript.resets, resets + 1);
}

// A file that cannot be parsed must leave the working table untouched, so the objects in it are
// compared by identity before and after.
TEST_F(CommandDefinitions, ABrokenFileShowsTheLoaderTextOnceAndKeepsTheTable) {
    // The command number is not a number, so it is the loading itself that fails.
    writeDeviceFile("38_201_9_cmd.xml", "<HARTCommand commandNumber=\"many\"/>");
    auto main = open();
    const auto definitions = commands(main);
    const auto zero = definitions->GetCommand(0, "0");
    ASSERT_TRUE(zero);

    // The second attempt offers the same identity again and must not show the error a second time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t manufacturer = 38;
        int32_t type = 201;
        definitions->SetDeviceType(manufacturer, type, "");
    }
    ASSERT_EQ(messages(main).size(), 1u);
    EXPECT_EQ(messages(main).front().kind, plinth::UserMessage::Kind::Error);
    EXPECT_NE(messages(main).front().text, "");
    // T1644 is the text for a failure after a successful load, as the next test shows. It must not
    // replace or wrap what the loader reports.
    EXPECT_EQ(messages(main).front().text.find("T1644"), std::string::npos) << "the loader's own text";
    EXPECT_TRUE(definitions->HasDefaultCommands());
    EXPECT_EQ(definitions->GetCommand(0, "0"), zero);
    EXPECT_FALSE(definitions->GetCommand(128, "0"));
    // The identity is taken over although its file could not be used, so the DTM knows its device
    // type while working with the defaults.
    EXPECT_EQ(definitions->ManufacturerID(), 38);
}

TEST_F(CommandDefinitions, AFailureAfterTheLoadNamesTheFile) {
    const auto file = writeDeviceFile("38_201_9_cmd.xml", commented(128, "0", "device variable"));
    auto main = open();
    const auto definitions = commands(main);
    // Switched on after the DTM has opened, so that the reset caused by the new device type fails
    // and not an earlier one.
    projectScript.resetFails = true;
    int32_t manufacturer = 38;
    int32_t type = 201;
    definitions->SetDeviceType(manufacturer, type, "");
    const std::string expected = "T1644 " + project().string() + "\\38_201_9_cmd.xml";
    EXPECT_EQ(texts(messages(main)), std::vector<std::string>{expected});
    // The failure does not roll anything back: the device file's definitions were already in place
    // when the reset failed.
    EXPECT_FALSE(definitions->HasDefaultCommands()) << "as far as the update got";
}

// The first identity is accepted silently, and a later, different one is accepted with a warning
// and an entry in the audit trail. The file for 56-78 exists, so its absence from the table shows
// that this path does not load.
TEST_F(CommandDefinitions, AGenericDtmTakesOverAnotherIdentityWithoutReloading) {
    writeDeviceFile("56_78_9_cmd.xml", commented(128, "0", "device variable"));
    auto main = open();
    const auto definitions = commands(main);
    int32_t manufacturer = 12;
    int32_t type = 34;
    definitions->SetDeviceType(manufacturer, type, "");
    ASSERT_TRUE(messages(main).empty());

    manufacturer = 56;
    type = 78;
    definitions->SetDeviceType(manufacturer, type, "");
    const std::string expected = "T2400 [12-34] T2401 [56-78] ";
    ASSERT_EQ(messages(main).size(), 1u);
    EXPECT_EQ(messages(main).front().text, expected);
    EXPECT_EQ(messages(main).front().kind, plinth::UserMessage::Kind::Warning);
    ASSERT_EQ(auditTrail().size(), 1u);
    EXPECT_NE(auditTrail().front().find("description=\"" + expected + "\""), std::string::npos) << auditTrail().front();
    // The offered identity was accepted, so the arguments keep their values. In a refusal they are
    // overwritten with the identity that was kept.
    EXPECT_EQ(manufacturer, 56);
    EXPECT_EQ(type, 78);
    EXPECT_EQ(definitions->ManufacturerID(), 56);
    EXPECT_EQ(definitions->DeviceTypeID(), 78);
    EXPECT_TRUE(definitions->HasDefaultCommands()) << "nothing was reloaded";
    EXPECT_FALSE(definitions->GetCommand(128, "0"));
}

// The difference from the generic DTM is the device type given on opening: it fixes the identity
// to 12-34, and another one is turned away instead of taken over.
TEST_F(CommandDefinitions, ADtmOfOneDeviceTypeRefusesAnotherIdentity) {
    auto main = open(deviceType(12, 34));
    const auto definitions = commands(main);
    int32_t manufacturer = 12;
    int32_t type = 34;
    definitions->SetDeviceType(manufacturer, type, "");

    manufacturer = 56;
    type = 78;
    definitions->SetDeviceType(manufacturer, type, "");
    const std::string expected = "T2402\r\nT2403 kept [12-34] offered [56-78] ";
    EXPECT_EQ(texts(messages(main)), std::vector<std::string>{expected});
    ASSERT_EQ(auditTrail().size(), 1u);
    EXPECT_NE(auditTrail().front().find("T2403 kept [12-34] offered [56-78] "), std::string::npos);
    // The kept identity is written back through the arguments, so a caller that goes on using them
    // works with 12-34 and not with the refused 56-78.
    EXPECT_EQ(manufacturer, 12);
    EXPECT_EQ(type, 34);
    EXPECT_EQ(definitions->ManufacturerID(), 12);
    EXPECT_EQ(definitions->DeviceTypeID(), 34);
}

// The device's identity as the evaluation of command 0 stores it in the offline list.
void storeIdentity(ParameterListManager& list, int manufacturer, int deviceType, int revision, int idCode) {
    // All five variables go in with one call, so the list can judge the identity as a whole.
    // MFR_ID is a byte, whereas MFR_ID_CODE is a wider unsigned value.
    fdt::DtmVariableList identity;
    identity.Add(CreateVariable("UNIV_CMD_REV", fdt::fdt_byte, com::Variant(revision)));
    identity.Add(CreateVariable("MFR_ID", fdt::fdt_byte, com::Variant(manufacturer)));
    identity.Add(CreateVariable("MFR_DEVICE_TYP", fdt::fdt_byte, com::Variant(deviceType)));
    identity.Add(CreateVariable("MFR_ID_CODE", fdt::fdt_unsigned, com::Variant(idCode)));
    identity.Add(CreateVariable("DEVICE_ID_NUMBER", fdt::fdt_unsigned, com::Variant(0x0A0B0C)));
    list.SetParameterList(identity, false);
}

// Converts to 16 bits, which is enough for the byte-sized identity variables read here.
int16_t valueOf(ParameterListManager& list, std::string_view name) { return com::CInt(list.GetValueByName(name)); }

// Both rows offer 56-78, by different routes. At revision 5 the manufacturer 56 comes from MFR_ID,
// which is then set back to 12. At revision 7 it comes from MFR_ID_CODE, so MFR_ID plays no part
// in the refusal and keeps 250.
TEST_F(CommandDefinitions, ADeviceOfAnotherTypeIsRefusedOnceAndItsIdentityVariablesReturn) {
    struct Case {
        const char* name;
        int revision;
        int deviceManufacturer; // MFR_ID of the device
        int16_t keptManufacturer; // what MFR_ID holds afterwards
    };
    // From revision 7 on the expanded code names the manufacturer, so MFR_ID keeps the device's.
    const Case cases[] = {{"revision 5", 5, 56, 12}, {"revision 7", 7, 250, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row opens a DTM of its own, because a refusal leaves the wrong-device mark and a
        // message behind. The type object is kept so the test can see that it still says 12-34.
        auto type = deviceType(12, 34);
        auto main = open(type);
        const auto definitions = commands(main);
        int32_t manufacturer = 12;
        int32_t deviceTypeId = 34;
        definitions->SetDeviceType(manufacturer, deviceTypeId, "");
        auto& list = *offline(main);

        storeIdentity(list, c.deviceManufacturer, 78, c.revision, 56);
        // Storing several identity variables must lead to one message, not to one for each
        // variable that differs.
        EXPECT_EQ(texts(messages(main)), std::vector<std::string>{"T2402\r\nT2403 kept [12-34] offered [56-78] "});
        EXPECT_EQ(valueOf(list, "MFR_ID"), c.keptManufacturer);
        EXPECT_EQ(valueOf(list, "MFR_DEVICE_TYP"), 34);
        EXPECT_EQ(type->manufacturerId(), 12);
        EXPECT_EQ(type->deviceTypeId(), 34);
        EXPECT_TRUE(parameters(main)->wrongDevice());
        EXPECT_EQ(definitions->DeviceTypeID(), 34);
    }
}

// A revision 7 device replaced by one of another expanded device type: the connect's identity
// takes the new type over and then sets the device type alone into the data set. That change
// keeps the expanded manufacturer code the DTM holds, so the user reads one message naming the
// device's identity, never a second one naming manufacturer 0.
TEST_F(CommandDefinitions, ADeviceTypeChangedAloneKeepsTheExpandedManufacturerCode) {
    auto main = open();
    const auto definitions = commands(main);
    auto& list = *offline(main);
    // The first identity of a generic DTM is accepted without a message. At revision 7 the
    // manufacturer is the code 250, not MFR_ID, though both hold the same number here.
    storeIdentity(list, 250, 1, 7, 250);
    ASSERT_TRUE(messages(main).empty());

    int32_t manufacturer = 250;
    int32_t type = 2;
    // This is the change that the one expected message reports, from 250-1 to 250-2.
    definitions->SetDeviceType(manufacturer, type, "");
    list.SetValueByName("MFR_ID", com::Variant(int16_t{250}), fdt::fdt_byte);
    // Only the type is set here, and it equals the one already taken over. The manufacturer has to
    // come from what the DTM holds, so no second change is seen.
    list.SetValueByName("MFR_DEVICE_TYP", com::Variant(int16_t{2}), fdt::fdt_byte);

    EXPECT_EQ(texts(messages(main)), std::vector<std::string>{"T2400 [250-1] T2401 [250-2] "});
    EXPECT_EQ(definitions->ManufacturerID(), 250);
    EXPECT_EQ(definitions->DeviceTypeID(), 2);
    EXPECT_EQ(parameters(main)->deviceType()->manufacturerId(), 250);
}

// No call to SetDeviceType is made: storing the identity in the offline list is enough to set it
// and load its file. This differs from a later change of identity, which is taken over without
// loading.
TEST_F(CommandDefinitions, TheFirstIdentityOfAGenericDtmLoadsItsDeviceTypeFile) {
    writeDeviceFile("56_78_9_cmd.xml", commented(128, "0", "device variable"));
    auto main = open();
    const auto definitions = commands(main);
    auto& list = *offline(main);
    // At revision 5 the manufacturer is read from MFR_ID, so the 0 given as the expanded code does
    // not matter.
    storeIdentity(list, 56, 78, 5, 0);
    EXPECT_EQ(definitions->ManufacturerID(), 56);
    EXPECT_EQ(definitions->DeviceTypeID(), 78);
    EXPECT_TRUE(definitions->GetCommand(128, "0"));
    EXPECT_EQ(valueOf(list, "MFR_ID"), 56);
    EXPECT_EQ(valueOf(list, "MFR_DEVICE_TYP"), 78);
    EXPECT_FALSE(parameters(main)->wrongDevice());
    EXPECT_TRUE(messages(main).empty());
}

// Requests built for the expected device must not be sent to another one, so a refused identity
// flushes the queue, and an identity that matches leaves it alone.
TEST_F(CommandDefinitions, ARefusedIdentityEmptiesTheRequestQueue) {
    auto main = open(deviceType(12, 34));
    int32_t manufacturer = 12;
    int32_t type = 34;
    commands(main)->SetDeviceType(manufacturer, type, "");
    const auto sequencer = parameters(main)->CommandSequencer();
    sequencer->BuildUploadCommands("{connection}");
    const auto queue = sequencer->Requests();
    ASSERT_GT(queue->Count(), 0);

    storeIdentity(*offline(main), 12, 34, 5, 0);
    // Compares the queue object itself: a flush would have installed another one, even if it were
    // filled again.
    EXPECT_EQ(sequencer->Requests(), queue) << "the same device: the queue stays";

    storeIdentity(*offline(main), 56, 78, 5, 0);
    EXPECT_EQ(sequencer->Requests()->Count(), 0);
    // The flush replaces the queue rather than clearing it, so the pointer fetched before still
    // lists the upload requests.
    EXPECT_GT(queue->Count(), 0) << "a holder of the old queue can still walk it";
}

// Of the four request entries only two arrive. "$5" becomes a constant, CMD_NUM is resolved once
// although it is listed twice, and UNDEFINED, which has no parameter definition, is left out.
TEST_F(CommandDefinitions, RequestParametersAreConstantsAndTheDataSetsOwnVariables) {
    writeDefaults(kIdentity + command(512, "0", "read", "$5,CMD_NUM,UNDEFINED,CMD_NUM", "COUNTRY_CODE") +
                  parameter("CMD_NUM", "unsigned", "size=\"2\"") + parameter("COUNTRY_CODE", "unsigned", "size=\"2\""));
    auto main = open();
    const auto request = commands(main)->GetRequestParametersForCommand(512, "0");
    ASSERT_EQ(request->Count(), 2);
    const auto& constant = request->Item(1);
    EXPECT_EQ(constant->name(), "$5");
    EXPECT_EQ(GetVariableDataType(constant), fdt::fdt_byte);
    // The constant 5 is packed as a single byte, while the variable below takes two, as its size
    // attribute says.
    EXPECT_EQ(constant->Value()->XML_Variant()->byteLength(), 1);
    // Constants are stored without a key, so they can be reached by position but not by name.
    EXPECT_EQ(request->KeyOf(1), "");

    const auto& number = request->Item(2);
    EXPECT_EQ(number, offline(main)->GetVariableByName("CMD_NUM")) << "the live variable of the data set";
    EXPECT_EQ(request->KeyOf(2), "CMD_NUM");
    // The definitions give CMD_NUM no value; it holds the number of the command the parameters
    // were asked for. 512 does not fit into one byte, hence the size of 2.
    EXPECT_EQ(com::CInt(GetVariableValue(number)), 512);
    EXPECT_EQ(number->Value()->XML_Variant()->byteLength(), 2);
}

// Reading gives the shared definition, and GetCommandToChange gives a private copy that replaces
// it in this instance's table alone.
TEST_F(CommandDefinitions, InstancesShareOneParsedFileAndChangeOnlyTheirOwnCopies) {
    const auto file = writeDeviceFile("38_201_9_cmd.xml", commented(128, "0", "device variable"));
    auto first = open();
    auto second = open();
    for (const auto& main : {first, second}) {
        int32_t manufacturer = 38;
        int32_t type = 201;
        commands(main)->SetDeviceType(manufacturer, type, "");
    }
    const auto mine = commands(first);
    const auto theirs = commands(second);
    // Equal pointers show that the file was parsed once and that both instances refer to the same
    // result.
    EXPECT_EQ(mine->Commands(), theirs->Commands());
    EXPECT_EQ(mine->GetCommand(128, "0"), theirs->GetCommand(128, "0"));

    const auto changed = mine->GetCommandToChange(128, "0");
    ASSERT_TRUE(changed);
    changed->confirmationId("1900");
    EXPECT_EQ(mine->GetCommand(128, "0"), changed);
    // A second request for a changeable command returns the existing copy. A fresh one would lose
    // the confirmation id set above.
    EXPECT_EQ(mine->GetCommandToChange(128, "0"), changed) << "copied once";
    EXPECT_EQ(theirs->GetCommand(128, "0")->confirmationId(), "");
    // The copy is shallow: its response is still the object that the other instance uses, so
    // changing it through the copy would reach both.
    EXPECT_EQ(changed->Response(), theirs->GetCommand(128, "0")->Response());

    // A file changed on disk is parsed anew.
    writeDeviceFile("38_201_9_cmd.xml", commented(128, "0", "device variable, second edition"));
    // The instance that reloads gets the second edition. The other one does not reload and keeps
    // the first.
    theirs->ReloadCommandDefinitions();
    EXPECT_EQ(theirs->GetCommand(128, "0")->commandComment(), "device variable, second edition");
    EXPECT_EQ(mine->GetCommand(128, "0")->commandComment(), "device variable");
}

// The parameters of a device type's files are put together once for the instances that take the
// same files; a file changed on disk gives the instances that load it afterwards its new
// parameters, and leaves the others theirs.
TEST_F(CommandDefinitions, ParametersFollowTheFileAsItStandsOnDisk) {
    // Each call opens a new DTM and takes it to the same device type, so the only difference
    // between the instances is the state of the file when they load it.
    const auto typed = [&] {
        auto main = open();
        int32_t manufacturer = 38;
        int32_t type = 201;
        commands(main)->SetDeviceType(manufacturer, type, "");
        return main;
    };
    writeDeviceFile("38_201_9_cmd.xml",
                    commented(128, "0", "device variable", "DEV_VAR") + parameter("DEV_VAR", "float", "size=\"4\""));
    const auto first = typed();
    const auto second = typed();
    EXPECT_EQ(offline(first)->GetTypeByName("DEV_VAR"), fdt::fdt_float);
    // The second instance takes the same unchanged file and must see the same type, whether or not
    // the parameters were put together anew for it.
    EXPECT_EQ(offline(second)->GetTypeByName("DEV_VAR"), fdt::fdt_float);

    writeDeviceFile("38_201_9_cmd.xml", commented(128, "0", "device variable", "DEV_VAR") +
                                            parameter("DEV_VAR", "unsigned", "size=\"2\""));
    const auto third = typed();
    EXPECT_EQ(offline(third)->GetTypeByName("DEV_VAR"), fdt::fdt_unsigned);
    // The first instance still sees float after the third has loaded unsigned, so parameters
    // already handed out are not altered by a new edition of the file.
    EXPECT_EQ(offline(first)->GetTypeByName("DEV_VAR"), fdt::fdt_float);
}

// Checks ownership in both directions: the shared files are held only while a DTM uses them, and
// no definition object refers back to the DTM in a way that keeps it alive.
TEST_F(CommandDefinitions, ReleasingTheDtmLeavesNoDefinitionAlive) {
    writeDeviceFile("38_201_9_cmd.xml", commented(128, "0", "device variable"));
    // Taken before the DTM opens, so everything it creates has to be gone again for the numbers to
    // match.
    const long before = com::Object::liveCount();
    {
        auto main = open();
        int32_t manufacturer = 38;
        int32_t type = 201;
        commands(main)->SetDeviceType(manufacturer, type, "");
        // Makes a private copy of a command, so that the copies are covered by the final count as
        // well as the shared definitions.
        commands(main)->GetCommandToChange(128, "0");
        EXPECT_EQ(CommandDefinitionFiles::SharedCount(), 2u) << "the default file and the device's";
        // Closing releases the frame's hold while main is still in scope. The end of the block
        // then drops the test's own pointer, and only after that are the counts compared.
        EXPECT_TRUE(m_frame->CloseDtm(main->systemTag(), false));
    }
    EXPECT_EQ(CommandDefinitionFiles::SharedCount(), 0u);
    EXPECT_EQ(com::Object::liveCount(), before);
}

} // namespace
} // namespace PandevDtm
