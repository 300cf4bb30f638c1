// The file bar as its hosts meet it: a stand-in host that saves what it last loaded, the bar's
// texts "T<n>" from a resource folder of language 1031, and an editor folder in a temporary folder.
#include "DataSetPorter/LoadSaveControl.h"

#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/HelpViewer.h"
#include "ui/UserInput.h"
#include "xml/SchemaCache.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/FileReplacement.h"
#include "os/KeptFile.h"
#include "os/SharedFiles.h"
#include "os/WriteFaults.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace DataSetPorter {
namespace {

namespace fs = std::filesystem;

const bool kHelpViewerReset = testenv::resetAfterEachTest([] {
    ui::HelpViewer::reset();
    ui::CommonDialog::setChooser({});
});

constexpr const char* kPlainText = "<?xml version=\"1.0\"?><Texts/>";

class LoadSaveControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path program = testenv::folder().path() / "program" / "bin";
        std::string texts = "<Resources languageId=\"1031\">";
        for (int id = 1100; id <= 1330; ++id)
            texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
        os::createFolderChain(program / "EditorResources");
        os::writeFile(program / "EditorResources" / "1031.xml", texts + "</Resources>");
        os::createFolderChain(program.parent_path() / "Help");
        os::writeFile(program.parent_path() / "Help" / "HARTKitwright1031.chm", "help");
        testenv::setProgramFolder(program);
        os::createFolderChain(project);
        server->SetLanguageId(1031);
        connections.push_back(bar->LoadButtonClick.connect([this](std::string& path, std::string& text) {
            events.push_back("Load " + path);
            hostText = text;
        }));
        connections.push_back(bar->ImportButtonClick.connect([this](std::string& path, std::string& text) {
            events.push_back("Import " + path);
            hostText = text;
        }));
        connections.push_back(bar->SaveButtonClick.connect([this](std::string& path) {
            events.push_back("Save " + path);
            if (!hostSaves)
                return;
            bar->SetSaveXmlFileName(path);
            std::string text = hostText;
            saved.push_back(bar->SaveXmlFile(text));
        }));
        connections.push_back(bar->DeviceTypeChanged.connect(
            [this](int16_t& code) { events.push_back("DeviceTypeChanged " + std::to_string(code)); }));
        connections.push_back(bar->MfrIdChanged.connect(
            [this](int16_t& id) { events.push_back("MfrIdChanged " + std::to_string(id)); }));
    }

    bool init(const std::string& suffix, int16_t major, int16_t mfr = 17, int16_t dtc = 12) {
        bar->setEditSuffix(suffix);
        if (major != 0)
            bar->setXmlMajorversion(major);
        return bar->LoadSave_Initialize(server, messages, folder(), cache, mfr, dtc);
    }
    std::string folder() const { return project.string(); }
    // The bar hands out native paths, as the user reads them.
    std::string pathOf(const std::string& name) const { return file(name).string(); }
    fs::path file(const std::string& name) const { return project / name; }
    std::string panel(long i) const { return bar->StatusBar1->Panels()->Item(i)->text(); }
    // What the status panel shows for a file of the project: its native path behind the lead,
    // shortened to the panel's width as every long path is (the temporary folder's may be long).
    std::string statusOf(const std::string& lead, const std::string& name) const {
        return bar->FitStringToMessageStatusBar(file(name).string(), lead);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& m : messages->Messages())
            out.push_back(m.text + " | " + m.caption);
        return out;
    }
    void chooseOnce(const std::string& path) {
        ui::CommonDialog::setChooser([path](const ui::CommonDialog::Request&) { return path; });
    }

    const fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<plinth::ResourceServer> server = std::make_shared<plinth::ResourceServer>();
    std::shared_ptr<plinth::UserMessageService> messages = std::make_shared<plinth::UserMessageService>();
    std::shared_ptr<xml::SchemaCache> cache = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<LoadSaveControl> bar = LoadSaveControl::create();
    std::vector<com::Connection> connections;
    std::vector<std::string> events;
    std::string hostText = kPlainText;
    bool hostSaves = true;
    std::vector<bool> saved;
};

TEST_F(LoadSaveControlTest, ANewFileIsNamedByTheFieldsAndSavedTwiceWithoutWarning) {
    EXPECT_TRUE(init("dgn", 2));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(bar->SaveButton->enabled());
    EXPECT_EQ(bar->actXmlFileName(), "17_12_2_1031_dgn.xml");
    EXPECT_EQ(bar->languageCode(), 1031);
    EXPECT_EQ(bar->LanguageComboBox->text(), "Deutsch");
    EXPECT_EQ(bar->LoadButton->caption(), "T1106") << "localised";

    bar->SaveAs();
    const std::string path = pathOf("17_12_2_1031_dgn.xml");
    EXPECT_EQ(events, std::vector<std::string>{"Save " + path});
    EXPECT_EQ(saved, std::vector<bool>{true});
    EXPECT_EQ(os::readFile(file("17_12_2_1031_dgn.xml")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Texts/>\r\n");
    // The status bar shows native paths.
    EXPECT_EQ(panel(1), "T1301 " + file("17_12_2_1031_dgn.xml").string());
    EXPECT_TRUE(bar->keepsFile());

    bar->SaveAs();
    EXPECT_EQ(saved, (std::vector<bool>{true, true}));
    EXPECT_TRUE(shown().empty()) << "the written file is the bar's own";
    EXPECT_EQ(os::filesOfFolder(project).size(), 1u);
}

TEST_F(LoadSaveControlTest, TheSearchLoadsTheVersionedFileElseTheOldOne) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        int16_t major;
        std::string loaded; // empty: nothing found
    } kCases[] = {
        {"versioned beside old", {{"17_12_1_1031_cmd.xml", "<A/>"}, {"17_12_1031_cmd.xml", "<B/>"}}, 1, "17_12_1_1031_cmd.xml"},
        {"no major given", {{"17_12_1_1031_cmd.xml", "<A/>"}, {"17_12_1031_cmd.xml", "<B/>"}}, 0, "17_12_1031_cmd.xml"},
        {"no major, no old file", {{"17_12_1_1031_cmd.xml", "<A/>"}}, 0, "17_12_1_1031_cmd.xml"},
        {"an empty file", {{"17_12_1_1031_cmd.xml", ""}}, 1, ""},
        {"another version only", {{"17_12_3_1031_cmd.xml", "<A/>"}}, 2, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, text] : c.files)
            os::writeFile(file(name), text);
        bar = LoadSaveControl::create();
        events.clear();
        SetUp();
        EXPECT_TRUE(init("cmd", c.major));
        if (c.loaded.empty()) {
            EXPECT_TRUE(events.empty());
            EXPECT_FALSE(bar->keepsFile());
        } else {
            EXPECT_EQ(events, std::vector<std::string>{"Load " + pathOf(c.loaded)});
            EXPECT_EQ(panel(1), statusOf("T1300 ", c.loaded));
            EXPECT_TRUE(panel(1).ends_with("/" + c.loaded)) << panel(1);
            EXPECT_EQ(bar->currentFile(), pathOf(c.loaded));
            EXPECT_TRUE(bar->keepsFile());
        }
        bar->LoadSave_Release();
        fs::remove_all(project);
        fs::create_directories(project);
    }
}

TEST_F(LoadSaveControlTest, TheFieldsTakeOnlyWhatTheyCanHold) {
    init("cmd", 1);
    bool hcf = false;
    for (int32_t i = 0; i < bar->MfrIdComboBox->listCount(); ++i)
        if (bar->MfrIdComboBox->itemData(i) == 22)
            hcf = bar->MfrIdComboBox->list(i) == "T1303";
    EXPECT_TRUE(hcf) << "entry 22 shows text 1303";

    for (const char* typed : {"256", "-1", "x", ""}) {
        SCOPED_TRACE(typed);
        messages->ClearMessages();
        bar->DeviceTypeCodeTextBox->setText("");
        ui::UserInput::type(*bar->DeviceTypeCodeTextBox, typed);
        EXPECT_FALSE(ui::UserInput::focus(*bar->txtMajorVersion)) << "the focus stays";
        EXPECT_EQ(bar->DeviceTypeCodeTextBox->text(), "");
        EXPECT_EQ(shown(), std::vector<std::string>{"T1304 | "});
        EXPECT_EQ(bar->deviceTypeCode(), 12);
    }
    bar->DeviceTypeCodeTextBox->setText("");
    ui::UserInput::type(*bar->DeviceTypeCodeTextBox, "12.5\r");
    EXPECT_EQ(bar->deviceTypeCode(), 12) << "halves to even";
    EXPECT_TRUE(events.empty());
    ui::UserInput::type(*bar->DeviceTypeCodeTextBox, "\b\b\b\b13\r");
    EXPECT_EQ(events, std::vector<std::string>{"DeviceTypeChanged 13"});

    // The major version typed resets the minor one; put from the host, it does not.
    bar->setXMLMinorVersion(4);
    bar->txtMajorVersion->setText("");
    ui::UserInput::type(*bar->txtMajorVersion, "2\r");
    EXPECT_EQ(bar->xmlMajorversion(), 2);
    EXPECT_EQ(bar->xMLMinorVersion(), 0);
    EXPECT_EQ(bar->txtMinorVersion->text(), "0");
    bar->setXMLMinorVersion(4);
    bar->setXmlMajorversion(3);
    EXPECT_EQ(bar->xMLMinorVersion(), 4);
}

TEST_F(LoadSaveControlTest, AFileOfAnotherManufacturerIsNeverWrittenOverUnwarned) {
    os::writeFile(file("17_12_1_1031_cmd.xml"), "<A/>");
    os::writeFile(file("7_12_1_1031_cmd.xml"), "<B/>");
    init("cmd", 1);
    ASSERT_EQ(bar->currentFile(), pathOf("17_12_1_1031_cmd.xml"));
    bar->setMfrId(7);
    EXPECT_EQ(bar->actXmlFileName(), "");
    EXPECT_EQ(shown(), std::vector<std::string>{"T1260 | T1261"});
    bar->SaveAs();
    EXPECT_EQ(events.size(), 1u) << "no SaveButtonClick";
    EXPECT_EQ(os::readFile(file("7_12_1_1031_cmd.xml")), "<B/>");
    // The save's refusal is told once: the same save refused again (the editor's close) says
    // nothing new.
    EXPECT_EQ(shown(), (std::vector<std::string>{"T1260 | T1261", "T1260 | T1261"}));
    bar->SaveAs();
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(LoadSaveControlTest, AnOldNamedFileMovesOnlyAfterASuccessfulSave) {
    os::writeFile(file("17_12_1031_cmd.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A t=\"\xE4\"/>");
    init("cmd", 1, 0, 0);
    chooseOnce(pathOf("17_12_1031_cmd.xml"));
    ui::UserInput::click(*bar->LoadButton);
    ASSERT_EQ(events, std::vector<std::string>{"Load " + pathOf("17_12_1031_cmd.xml")});
    EXPECT_EQ(hostText, "<?xml version=\"1.0\"?>\r\n<A t=\"\xC3\xA4\"/>\r\n");

    // The host's save fails: the data stay under the old name.
    bar->setMfrId(17);
    bar->setDeviceTypeCode(12);
    hostSaves = false;
    bar->SaveAs();
    EXPECT_TRUE(os::fileExists(file("17_12_1031_cmd.xml")));
    hostSaves = true;
    bar->SaveAs();
    EXPECT_EQ(saved, std::vector<bool>{true});
    EXPECT_FALSE(os::fileExists(file("17_12_1031_cmd.xml")));
    EXPECT_TRUE(os::fileExists(file("17_12_1031_cmd.old")));
    EXPECT_EQ(os::readFile(file("17_12_1_1031_cmd.xml")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<?bytes as-declared?>\r\n<A t=\"\xE4\"/>\r\n\r\n");
}

TEST_F(LoadSaveControlTest, ADescriptionKeepsSaveDisabledUntilTheNextInitialisation) {
    init("cmd", 1, 0, 0);
    os::writeFile(file("device.svd"),
                  "[GENERAL]\nVENDORID = \"7\"\nDEVICEID = \"3\"\n[RECORDS]\nRECORD R { READREQUEST = 128, 0; }\n");
    chooseOnce(pathOf("device.svd"));
    ui::UserInput::click(*bar->LoadButton);
    EXPECT_EQ(events, std::vector<std::string>{"Load " + pathOf("device.svd")});
    EXPECT_FALSE(bar->keepsFile()) << "a description is no editor file";
    bar->LockUnlockSaveSaveAsButton(true);
    EXPECT_FALSE(bar->SaveButton->enabled());
    bar->SaveAs();
    EXPECT_EQ(saved, std::vector<bool>{true}) << "SaveAs still saves";
    init("cmd", 1, 0, 0);
    bar->LockUnlockSaveSaveAsButton(true);
    EXPECT_TRUE(bar->SaveButton->enabled());
}

// An editor file of 64 GB (sparse: no disk taken) is refused by its name and the bound, whether
// the initialisation's search finds it or the user loads it; a description of that size is
// refused as every description that cannot be read is, without a message. Nothing reaches the
// host, and no reader takes the file's size in memory.
TEST_F(LoadSaveControlTest, AFileBeyondTheBoundIsRefusedByItsNameAndTheBound) {
    const struct {
        const char* how;
        const char* name;
        bool load; // else found by the initialisation's search
        bool told;
    } cases[] = {
        {"found", "17_12_1_1031_cmd.xml", false, true},
        {"loaded", "huge_cmd.xml", true, true},
        {"a description loaded", "huge.svd", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        os::writeFile(file(c.name), "");
        fs::resize_file(file(c.name), std::uintmax_t{64} << 30);
        messages->ClearMessages();
        events.clear();
        init("cmd", 1);
        if (c.load) {
            chooseOnce(pathOf(c.name));
            ui::UserInput::click(*bar->LoadButton);
        }
        EXPECT_TRUE(events.empty());
        const std::string refusal = "The file '" + pathOf(c.name) + "' is larger than 64 MB, the most a document may be.\r\n(" +
                                    pathOf(c.name) + ") | ";
        EXPECT_EQ(shown().empty(), !c.told);
        for (const std::string& message : shown())
            EXPECT_EQ(message, refusal);
        fs::remove(file(c.name));
    }
}

TEST_F(LoadSaveControlTest, WriteFailuresAreReportedAndSaveNothing) {
    init("dgn", 2);
    const std::string path = pathOf("17_12_2_1031_dgn.xml");
    // The bar's own file, as it wrote it.
    bar->SetSaveXmlFileName("17_12_2_1031_dgn.xml");
    std::string old = "old";
    ASSERT_TRUE(bar->SaveXmlFile(old));
    struct Case {
        const char* name;
        std::string text;
        std::string message;
        std::string description;
    };
    const Case kCases[] = {
        {"kept by another", kPlainText, "T1254\r\nT1255 | ", "T1254"},
        {"read-only", kPlainText, "T1253\r\nT1255 | ", "Path/File access error"},
        {"a write-protected folder", kPlainText, "T1253\r\nT1255 | ", "Permission denied"},
        {"a full disk", kPlainText,
         "No space left on device\r\n(" + file("17_12_2_1031_dgn.xml").string() + ")\r\nT1255 | ",
         "No space left on device"},
        {"a size limit", kPlainText,
         "File too large\r\n(" + file("17_12_2_1031_dgn.xml").string() + ")\r\nT1255 | ", "File too large"},
        {"beyond ISO-8859-1", "<?xml version=\"1.0\"?><T a=\"\xE2\x82\xAC\"/>",
         "The text holds a character that its declared encoding ISO-8859-1 cannot hold | ",
         "The text holds a character that its declared encoding ISO-8859-1 cannot hold"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        messages->ClearMessages();
        std::unique_ptr<os::KeptFile> kept;
        if (std::string(c.name) == "kept by another")
            kept = std::make_unique<os::KeptFile>(file("17_12_2_1031_dgn.xml"));
        if (std::string(c.name) == "read-only")
            os::setReadOnlyFile(file("17_12_2_1031_dgn.xml"), true);
        if (std::string(c.name) == "a write-protected folder")
            os::WriteFaults::failAt(os::WriteFaults::Step::Create, 1, EACCES);
        if (std::string(c.name) == "a full disk")
            os::WriteFaults::failAt(os::WriteFaults::Step::Write, 1, ENOSPC);
        if (std::string(c.name) == "a size limit")
            os::WriteFaults::limitFileSize(10);
        bar->SetSaveXmlFileName("17_12_2_1031_dgn.xml");
        // A text of its own: the same refusal of the same text is told once (below).
        std::string text = c.text + "<!-- " + c.name + " -->";
        EXPECT_FALSE(bar->SaveXmlFile(text));
        EXPECT_EQ(shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(panel(1), "T1302 " + file("17_12_2_1031_dgn.xml").string() + " - " + c.description);
        EXPECT_EQ(os::readFile(file("17_12_2_1031_dgn.xml")), "old\r\n");
        EXPECT_FALSE(bar->keepsFile());
        os::setReadOnlyFile(file("17_12_2_1031_dgn.xml"), false);
        os::WriteFaults::clear();
    }
    // A text declared UTF-8 is written as UTF-8.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><T a=\"\xE2\x82\xAC\"/>";
    EXPECT_TRUE(bar->SaveXmlFile(text));
    EXPECT_EQ(os::readFile(file("17_12_2_1031_dgn.xml")), text + "\r\n");
}

// A save refused again, of the same text to the same file for the same cause (the close's save
// after the user's), tells the user nothing new: it is told once, while the status panel says it
// each time. Another text refused, or a refusal after a save that landed, is told again.
TEST_F(LoadSaveControlTest, ARefusalIsToldOnceForTheSameTextAndCause) {
    init("dgn", 2);
    bar->SaveAs();
    const fs::path target = file("17_12_2_1031_dgn.xml");
    const std::string notSaved = "T1254\r\nT1255 | ";
    const auto save = [&](std::string text) {
        bar->SetSaveXmlFileName(target.string());
        return bar->SaveXmlFile(text);
    };
    {
        const os::KeptFile other(target);
        messages->ClearMessages();
        EXPECT_FALSE(save("<?xml version=\"1.0\"?><Texts a=\"1\"/>"));
        EXPECT_FALSE(save("<?xml version=\"1.0\"?><Texts a=\"1\"/>"));
        EXPECT_EQ(shown(), std::vector<std::string>{notSaved});
        EXPECT_EQ(panel(1), "T1302 " + target.string() + " - T1254");
        EXPECT_FALSE(save("<?xml version=\"1.0\"?><Texts a=\"2\"/>"));
        EXPECT_EQ(shown(), (std::vector<std::string>{notSaved, notSaved})) << "another text is told";
    }
    EXPECT_TRUE(save("<?xml version=\"1.0\"?><Texts a=\"3\"/>"));
    const os::KeptFile other(target);
    messages->ClearMessages();
    EXPECT_FALSE(save("<?xml version=\"1.0\"?><Texts a=\"1\"/>"));
    EXPECT_EQ(shown(), std::vector<std::string>{notSaved}) << "told again after a save that landed";
}

// A save writes back only a regular file at the editor file's name: a link (to a file elsewhere
// or to nothing), a pipe or a folder put there is refused by name, never followed or written into.
TEST_F(LoadSaveControlTest, ANameThatHoldsNoRegularFileIsRefusedByName) {
    init("dgn", 2);
    bar->SaveAs();
    const fs::path target = file("17_12_2_1031_dgn.xml");
    const fs::path outside = testenv::folder().path() / "outside.xml";
    const struct {
        const char* what;
        std::function<void()> put;
        const char* kind;
    } cases[] = {
        {"a link to a file elsewhere", [&] { fs::create_symlink(outside, target); }, "a symbolic link"},
        {"a link to nothing", [&] { fs::create_symlink(project / "none.xml", target); }, "a symbolic link to nothing"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, "a named pipe"},
        {"a folder", [&] { fs::create_directory(target); }, "a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        os::writeFile(outside, "outside");
        fs::remove_all(target);
        c.put();
        messages->ClearMessages();
        saved.clear();
        hostText = std::string(kPlainText) + "<!-- " + c.what + " -->";
        bar->SaveAs();
        EXPECT_EQ(saved, std::vector<bool>{false});
        EXPECT_EQ(shown(), std::vector<std::string>{"Not a regular file: " + std::string(c.kind) +
                                                    " was at the name, which a save never follows nor writes into.\r\n(" +
                                                    target.string() + ")\r\nT1255 | "});
        EXPECT_EQ(os::whatIsAt(target), c.kind) << "the name holds what it held";
        EXPECT_EQ(os::readFile(outside), "outside");
        EXPECT_FALSE(fs::exists(project / "none.xml"));
    }
}

// A file the bar never took (a Load that gave no document, a save without the name check) is
// checked against what is on disk: whatever holds the name is asked about before it is replaced,
// and written only on Yes.
TEST_F(LoadSaveControlTest, AFileTheBarNeverReadIsAskedAboutBeforeItIsReplaced) {
    init("dgn", 2);
    for (const long answer : {plinth::UserMessage::kNo, plinth::UserMessage::kYes}) {
        SCOPED_TRACE(answer);
        const fs::path target = file("other" + std::to_string(answer) + ".xml");
        os::writeFile(target, "another program's");
        messages->ClearMessages();
        messages->SetResponder([&](const plinth::UserMessage&) { return answer; });
        bar->SetSaveXmlFileName(target.string());
        std::string text = kPlainText;
        EXPECT_EQ(bar->SaveXmlFile(text), answer == plinth::UserMessage::kYes);
        EXPECT_EQ(shown(), std::vector<std::string>{"T1291\r\n(" + target.string() + ") | "});
        EXPECT_EQ(os::readFile(target) == "another program's", answer == plinth::UserMessage::kNo);
    }
}

// The bar writes over its file only while it is the one it kept: replaced by another program
// (renamed over it) or changed in place since, the save asks first and writes only on Yes; a file
// that is gone is written again without a question.
TEST_F(LoadSaveControlTest, AFileChangedByAnotherProgramIsOverwrittenOnlyOnYes) {
    ASSERT_TRUE(init("dgn", 2));
    bar->SaveAs();
    const fs::path target = file("17_12_2_1031_dgn.xml");
    const std::string ours = os::readFile(target);
    const auto replace = [&] {
        os::writeFile(project / "other.tmp", "<other/>");
        fs::rename(project / "other.tmp", target);
    };
    const auto change = [&] { std::ofstream(target, std::ios::app) << "<!-- appended -->"; };
    struct Case {
        const char* what;
        std::function<void()> behind;
        std::optional<long> answer; // nothing when no question is asked
        bool written;
    };
    const Case cases[] = {
        {"nothing happened", [] {}, std::nullopt, true},
        {"replaced, No", replace, plinth::UserMessage::kNo, false},
        {"replaced, Yes", replace, plinth::UserMessage::kYes, true},
        {"changed in place, No", change, plinth::UserMessage::kNo, false},
        {"changed in place, Yes", change, plinth::UserMessage::kYes, true},
        {"removed", [&] { fs::remove(target); }, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.behind();
        const std::string before = os::fileExists(target) ? os::readFile(target) : "";
        messages->ClearMessages();
        messages->SetResponder([&](const plinth::UserMessage&) { return c.answer.value_or(plinth::UserMessage::kOk); });
        saved.clear();

        bar->SaveAs();

        const std::vector<std::string> question{"T1290\r\n(" + target.string() + ") | "};
        EXPECT_EQ(shown(), c.answer ? question : std::vector<std::string>{});
        EXPECT_EQ(saved, std::vector<bool>{c.written});
        EXPECT_EQ(os::readFile(target), c.written ? ours : before);
        EXPECT_EQ(panel(1), c.written ? "T1301 " + target.string() : "T1302 " + target.string());
        EXPECT_TRUE(bar->keepsFile()) << "the bar keeps its file, written or not";
    }
}

// Two editors save one file at once: the second bar's save comes between this bar's name check
// and its write. Every save either lands, is refused while the other keeps the file, or is asked
// about; none says "Saved" and is lost.
TEST_F(LoadSaveControlTest, TwoBarsSavingOneFileAtOnceNeverBothSayTheySaved) {
    struct Case {
        const char* what;
        bool fileBefore;
        long answer;
        std::vector<std::string> ourMessages;
        bool otherSaved;
        const char* result;
    };
    const std::string path = pathOf("17_12_2_1031_dgn.xml");
    const Case cases[] = {
        // The name was free when the bar looked: the file there is none it read.
        {"no file before, No", false, plinth::UserMessage::kNo, {"T1291\r\n(" + path + ") | "}, true, "<Other/>"},
        {"no file before, Yes", false, plinth::UserMessage::kYes, {"T1291\r\n(" + path + ") | "}, true, "<Ours/>"},
        // Both bars are editors of one frame: the other takes the file this bar keeps and saves,
        // and this bar is then asked (another program's hold is refused as in use: program rows).
        {"both kept the file", true, plinth::UserMessage::kNo, {"T1290\r\n(" + path + ") | "}, true, "<Other/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(project);
        os::createFolderChain(project);
        if (c.fileBefore)
            os::writeFile(file("17_12_2_1031_dgn.xml"), "<?xml version=\"1.0\"?><Before/>");
        bar = LoadSaveControl::create();
        ASSERT_TRUE(init("dgn", 2));
        hostText = "<?xml version=\"1.0\"?><Ours/>";
        hostSaves = false;
        messages->ClearMessages();
        messages->SetResponder([&](const plinth::UserMessage&) { return c.answer; });

        const auto other = LoadSaveControl::create();
        const auto otherMessages = std::make_shared<plinth::UserMessageService>();
        std::optional<bool> otherSaved;
        const auto c1 = other->SaveButtonClick.connect([&](std::string& target) {
            other->SetSaveXmlFileName(target);
            std::string text = "<?xml version=\"1.0\"?><Other/>";
            otherSaved = other->SaveXmlFile(text);
        });
        other->setEditSuffix("dgn");
        other->setXmlMajorversion(2);
        ASSERT_TRUE(other->LoadSave_Initialize(server, otherMessages, folder(), cache, 17, 12));
        std::optional<bool> ours;
        // The other editor saves and closes (its run ends) between this bar's name check and write.
        const auto c2 = bar->SaveButtonClick.connect([&](std::string& target) {
            other->SaveAs();
            other->LoadSave_Release();
            bar->SetSaveXmlFileName(target);
            std::string text = hostText;
            ours = bar->SaveXmlFile(text);
        });

        bar->SaveAs();

        ASSERT_TRUE(ours && otherSaved);
        EXPECT_EQ(shown(), c.ourMessages);
        EXPECT_EQ(*otherSaved, c.otherSaved);
        if (!c.otherSaved) {
            EXPECT_EQ(otherMessages->Messages().at(0).text, "T1254\r\nT1255");
        }
        const std::string content = os::readFile(file("17_12_2_1031_dgn.xml"));
        EXPECT_NE(content.find(c.result), std::string::npos) << content;
        EXPECT_EQ(*ours, std::string(c.result) == "<Ours/>") << "True only for the save that landed";
        EXPECT_EQ(panel(1), (*ours ? "T1301 " : "T1302 ") + path);
        bar->LoadSave_Release();
    }
}

// Another program saves the file while the host takes the text the Load button read: the bar
// records the file it read, not the other's, so its next save asks before it writes over it.
TEST_F(LoadSaveControlTest, ASaveLandingWhileALoadIsTakenIsAskedAbout) {
    struct Case {
        const char* what;
        bool otherSaves;
        long answer;
        const char* result;
    };
    const Case cases[] = {
        {"nobody else saved", false, plinth::UserMessage::kNo, "<Ours/>"},
        {"the other saved, No", true, plinth::UserMessage::kNo, "<Other/>"},
        {"the other saved, Yes", true, plinth::UserMessage::kYes, "<Ours/>"},
    };
    const fs::path target = file("17_12_2_1031_dgn.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(project);
        os::createFolderChain(project);
        bar = LoadSaveControl::create();
        ASSERT_TRUE(init("dgn", 2));
        os::writeFile(target, "<?xml version=\"1.0\"?>\r\n<Before/>\r\n");
        const auto loaded = bar->LoadButtonClick.connect([&](std::string&, std::string&) {
            if (c.otherSaves)
                os::writeSharedFile(target, "<?xml version=\"1.0\"?>\r\n<Other/>\r\n");
        });
        const auto saving = bar->SaveButtonClick.connect([&](std::string& path) {
            bar->SetSaveXmlFileName(path);
            std::string text = "<?xml version=\"1.0\"?><Ours/>";
            saved.push_back(bar->SaveXmlFile(text));
        });
        messages->ClearMessages();
        messages->SetResponder([&](const plinth::UserMessage&) { return c.answer; });
        chooseOnce(target.string());
        ui::UserInput::click(*bar->LoadButton);
        saved.clear();

        bar->SaveAs();

        const std::vector<std::string> question{"T1290\r\n(" + target.string() + ") | "};
        EXPECT_EQ(shown(), c.otherSaves ? question : std::vector<std::string>{});
        EXPECT_NE(os::readFile(target).find(c.result), std::string::npos) << os::readFile(target);
        EXPECT_EQ(saved, std::vector<bool>{std::string(c.result) == "<Ours/>"});
        bar->LoadSave_Release();
    }
}

// Two editors started from one existing file, each importing a text of its own and saving it,
// their steps (the opening search, the Import, the save and the end of the run) interleaved in
// every order. A save writes over the other's only unasked when the other's text was what it
// loaded: no pair where both loaded the file before either saved has both saying "Saved" unasked,
// and no save said to have landed is gone unsaid. The bars are of one frame, so neither's hold
// refuses the other: the identity each recorded of the file is all that guards it.
TEST_F(LoadSaveControlTest, TwoImportsStartedFromOneFileNeverBothSaveUnasked) {
    struct Run {
        const char* name = "";
        std::shared_ptr<LoadSaveControl> bar;
        std::shared_ptr<plinth::UserMessageService> messages = std::make_shared<plinth::UserMessageService>();
        std::string document;
        std::string loaded;
        std::optional<bool> saved;
        int steps = 0;
        std::vector<com::Connection> connections;

        std::string text() const { return std::string("<Run name=\"") + name + "\"/>"; }
        bool asked() const {
            for (const auto& m : messages->Messages())
                if (m.text.starts_with("T1290"))
                    return true;
            return false;
        }
    };
    const fs::path target = file("17_12_2_1031_cmd.xml");
    const fs::path imports = testenv::folder().path() / "imports";
    os::createFolderChain(imports);
    std::string order = "aaabbb";
    int bothLoadedTheFile = 0;
    do {
        SCOPED_TRACE(order);
        fs::remove_all(project);
        os::createFolderChain(project);
        os::writeFile(target, "<?xml version=\"1.0\"?>\r\n<Texts><Base/></Texts>\r\n");
        Run runs[2];
        runs[0].name = "a";
        runs[1].name = "b";
        for (const char step : order) {
            Run& run = runs[step - 'a'];
            switch (run.steps++) {
            case 0:
                run.bar = LoadSaveControl::create();
                run.connections.push_back(run.bar->LoadButtonClick.connect([&run](std::string&, std::string& text) {
                    run.loaded = run.document = text;
                }));
                run.connections.push_back(
                    run.bar->ImportButtonClick.connect([&run](std::string&, std::string& text) { run.document = text; }));
                run.connections.push_back(run.bar->SaveButtonClick.connect([&run](std::string& path) {
                    run.bar->SetSaveXmlFileName(path);
                    std::string text = run.document;
                    run.saved = run.bar->SaveXmlFile(text);
                }));
                run.messages->SetResponder([](const plinth::UserMessage&) { return plinth::UserMessage::kNo; });
                run.bar->setEditSuffix("cmd");
                run.bar->setXmlMajorversion(2);
                ASSERT_TRUE(run.bar->LoadSave_Initialize(server, run.messages, folder(), cache, 17, 12));
                break;
            case 1: {
                const fs::path imported = imports / (std::string(run.name) + ".xml");
                os::writeFile(imported, "<?xml version=\"1.0\"?><Texts>" + run.text() + "</Texts>");
                chooseOnce(imported.string());
                ui::UserInput::click(*run.bar->ImportButton);
                ASSERT_NE(run.document.find(run.text()), std::string::npos) << "imported";
                break;
            }
            default:
                run.bar->SaveAs();
                run.bar->LoadSave_Release();
                run.connections.clear();
            }
        }
        const std::string held = os::readFile(target);
        const auto loadedTheFile = [](const Run& run) { return run.loaded.find("<Base/>") != std::string::npos; };
        if (loadedTheFile(runs[0]) && loadedTheFile(runs[1])) {
            ++bothLoadedTheFile;
            EXPECT_FALSE(runs[0].saved.value_or(false) && !runs[0].asked() && runs[1].saved.value_or(false) &&
                         !runs[1].asked())
                << "both said Saved unasked; the file holds " << held;
        }
        for (const Run& run : runs) {
            const Run& other = &run == &runs[0] ? runs[1] : runs[0];
            if (run.saved.value_or(false) && held.find(run.text()) == std::string::npos) {
                EXPECT_NE(other.loaded.find(run.text()), std::string::npos)
                    << run.name << " said Saved and its text is gone unsaid: " << held;
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_GT(bothLoadedTheFile, 0) << "orders where both loaded the file were tried";
}

// A file another program is writing when the bar looks for it is in use, said once with the
// file; the Save that then meets the file warns of the other file, not of a name without a
// version that no file the bar took had.
TEST_F(LoadSaveControlTest, AFileBeingWrittenWhenTheBarLooksIsInUse) {
    const fs::path target = file("17_12_1_1031_dgn.xml");
    os::writeFile(target, kPlainText);
    {
        os::PreparedReplacement writing;
        ASSERT_FALSE(writing.prepare(target, "<?xml version=\"1.0\"?><New/>", {.refuseHeld = true}));
        ASSERT_TRUE(init("dgn", 0));
    }
    EXPECT_EQ(shown(), std::vector<std::string>{"T1254\r\n(" + target.string() + ") | "});
    EXPECT_FALSE(bar->keepsFile());
    messages->ClearMessages();
    bar->SaveAs();
    EXPECT_EQ(shown(), std::vector<std::string>{"T1260 | T1263"});
    EXPECT_TRUE(saved.empty());
}

// A file that declares UTF-8 (or nothing) but holds a byte that is no UTF-8 is read one byte a
// character, as older editors wrote it, and the user is told where, by the search and by Import.
TEST_F(LoadSaveControlTest, AFileReadOneByteACharacterAgainstItsDeclarationIsTold) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<long> line; // of the warning
    };
    const Case cases[] = {
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Texts>\n<T a=\"G\xE4t\"/></Texts>", 3},
        {"declared nothing", "<Texts><T a=\"G\xE4t\"/></Texts>", 1},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Texts><T a=\"G\xC3\xA4t\"/></Texts>", std::nullopt},
        {"declared ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Texts><T a=\"G\xE4t\"/></Texts>",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* road : {"search", "import"}) {
            SCOPED_TRACE(road);
            fs::remove_all(project);
            os::createFolderChain(project);
            const std::string name = std::string(road) == "search" ? "17_12_1_1031_dgn.xml" : "other.xml";
            os::writeFile(file(name), c.bytes);
            messages->ClearMessages();
            hostText.clear();
            init("dgn", 1);
            if (std::string(road) == "import") {
                chooseOnce(pathOf(name));
                ui::UserInput::click(*bar->ImportButton);
            }
            EXPECT_NE(hostText.find("G\xC3\xA4t"), std::string::npos) << hostText;
            const std::vector<std::string> told{"T1323\r\n(" + pathOf(name) + ", line " + std::to_string(c.line.value_or(0)) +
                                                ") | "};
            EXPECT_EQ(shown(), c.line ? told : std::vector<std::string>{});
            bar->LoadSave_Release();
        }
    }
}

TEST_F(LoadSaveControlTest, HelpOpensTheEditorsTopicAndTheReleaseClosesIt) {
    init("cmd", 1, 0, 0);
    ui::UserInput::click(*bar->HelpButton);
    ASSERT_EQ(ui::HelpViewer::calls().size(), 1u);
    const auto& call = ui::HelpViewer::calls()[0];
    EXPECT_TRUE(call.file.ends_with("\\..\\Help\\HARTKitwright1031.chm")) << call.file;
    EXPECT_EQ(call.command, ui::HelpViewer::kHelpContext);
    EXPECT_EQ(call.data, 3200);
    EXPECT_NE(call.result, 0);
    EXPECT_TRUE(bar->LoadSave_Release());
    ASSERT_EQ(ui::HelpViewer::calls().size(), 2u);
    EXPECT_EQ(ui::HelpViewer::calls()[1].command, ui::HelpViewer::kCloseAll);
}

TEST_F(LoadSaveControlTest, StatusTextsKeepTheEndOfALongPath) {
    init("dgn", 1, 0, 0);
    const std::string path = folder() + "\\" + std::string(200, 'p') + "\\17_12_2_1031_dgn.xml";
    const std::string fitted = bar->FitStringToMessageStatusBar(path, "T1305 ");
    EXPECT_TRUE(fitted.starts_with("T1305 ...")) << fitted;
    EXPECT_TRUE(path.ends_with(fitted.substr(9))) << fitted;
    EXPECT_LE(bar->TextWidth(fitted), bar->StatusBar1->Panels()->Item(1)->width());
    EXPECT_EQ(bar->FitStringToMessageStatusBar("short", "T1305 "), "T1305 short");
    // A panel too narrow for anything still gives an answer.
    bar->StatusBar1->Panels()->Item(1)->setWidth(10);
    EXPECT_EQ(bar->FitStringToMessageStatusBar(path, "T1305 "), "T1305 ...");
}

TEST_F(LoadSaveControlTest, HostsReachTheMembersByDispId) {
    const auto& ids = LoadSaveControl::dispIds();
    ids.invokePut(*bar, LoadSaveControl::kEditSuffix, "app");
    ids.invokePut(*bar, LoadSaveControl::kXmlMajorVersion, int16_t(4));
    std::vector<com::Variant> args{com::Variant(server), com::Variant(messages), folder(), com::Variant(cache),
                                   int16_t(17), int16_t(12)};
    EXPECT_TRUE(com::CBool(ids.invoke(*bar, LoadSaveControl::kLoadSaveInitialize, args)));
    EXPECT_EQ(com::CStr(ids.invoke(*bar, LoadSaveControl::kActXmlFileName)), "17_12_4_1031_app.xml");
    std::vector<com::Variant> message{"hello"};
    ids.invoke(*bar, LoadSaveControl::kStatusBarMessage, message);
    EXPECT_EQ(panel(1), "hello");
    EXPECT_THROW(ids.invoke(*bar, LoadSaveControl::kSaveAsButtonClickEvent), com::Error) << "an event is no member";
}

} // namespace
} // namespace DataSetPorter
