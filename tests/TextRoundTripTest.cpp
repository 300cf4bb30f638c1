// Texts a user can enter, through every file the program writes them into: the stored instance,
// the export, and the editors' files. Each is opened, saved, opened and saved again: the text read
// is the text written, and the second save gives the same bytes as the first.
#include "tests/FrameSessionTest.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "com/Conversions.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/MemoryStream.h"
#include "frame/host/FdtFrame.h"
#include "os/Files.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"
#include "ui/CommonDialog.h"
#include "ui/UserInput.h"
#include "xml/AttributeText.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kTag = "HART-1";

// Where two byte strings part, for a failure's message: the whole of a stored file says nothing.
std::string parting(const std::string& a, const std::string& b) {
    const auto at = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
    return "differ from byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// The characters from first to last (code points), as UTF-8.
std::string characters(char32_t first, char32_t last) {
    std::string latin1;
    for (char32_t c = first; c <= last; ++c)
        latin1 += static_cast<char>(c);
    return com::latin1ToUtf8(latin1);
}

// ISO-8859-1 characters that pair into UTF-8 when written one byte a character: a lead (Â to ß)
// and a continuation (U+0080 to U+00BF) each. Every byte of a file of them is UTF-8 too.
std::string pairsFormingUtf8() {
    std::string latin1 = "K\xC3\xBChler \xC2\xB3";
    for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
        latin1 += static_cast<char>(lead);
        latin1 += static_cast<char>(0x80 + (lead * 7) % 0x40);
    }
    return com::latin1ToUtf8(latin1);
}

struct Text {
    const char* what;
    std::string text;
    bool beyondLatin1;
};

const std::vector<Text>& texts() {
    static const std::vector<Text> all{
        {"pairs that form UTF-8", pairsFormingUtf8(), false},
        {"ASCII with markup", "A&B <C> \"D\" 'E' " + characters(0x21, 0x40), false},
        {"ISO-8859-1 U+0080 to U+00BF", characters(0x80, 0xBF), false},
        {"ISO-8859-1 U+00C0 to U+00FF", characters(0xC0, 0xFF), false},
        {"beyond ISO-8859-1", "Ger\xC3\xA4tefehler m\xC2\xB3 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80", true},
    };
    return all;
}

class TextRoundTrip : public pandev_tests::FrameSessionTest {
public:
    static std::string comment(const std::shared_ptr<PandevDtm::Main>& main) {
        return com::CStr(offline(main)->GetValueByName("ZEB_COMMENT"));
    }

    // The stored instance: entered and stored, then opened by a later start and stored, twice. The
    // first store holds the data set as edited (its states say so); each later one as opened.
    void storedInstance(const Text& t, const fs::path& project) {
        const fs::path file = project / (kTag + ".dtm.xml");
        {
            const auto session = start(project);
            const auto main = open(*session);
            ASSERT_TRUE(main);
            offline(main)->SetValueByName("ZEB_COMMENT", com::Variant(t.text), fdt::fdt_ascii);
            ASSERT_TRUE(session->CloseDtm(kTag));
        }
        std::vector<std::string> stored;
        for (int run = 0; run < 2; ++run) {
            const auto session = start(project);
            const auto main = open(*session);
            ASSERT_TRUE(main);
            EXPECT_EQ(comment(main), t.text);
            ASSERT_TRUE(session->CloseDtm(kTag));
            stored.push_back(os::readFile(file));
        }
        EXPECT_TRUE(stored[1] == stored[0]) << "the second save: " << parting(stored[0], stored[1]);
    }

    // The export: exported, imported into another project's instance and exported again, twice.
    // The first export holds the data set as edited; each later one as imported.
    void exported(const Text& t, const fs::path& project) {
        const auto export_ = [](const std::shared_ptr<PandevDtm::Main>& main) {
            auto stream = std::make_shared<fdt::MemoryStream>();
            EXPECT_TRUE(main->Export(stream));
            return stream->bytes();
        };
        std::vector<std::vector<std::uint8_t>> exports(1);
        {
            const auto session = start(project / "A");
            const auto main = open(*session);
            ASSERT_TRUE(main);
            offline(main)->SetValueByName("ZEB_COMMENT", com::Variant(t.text), fdt::fdt_ascii);
            exports[0] = export_(main);
            ASSERT_TRUE(session->CloseDtm(kTag, false));
        }
        for (const char* next : {"B", "C"}) {
            const auto session = start(project / next);
            const auto main = open(*session);
            ASSERT_TRUE(main);
            ASSERT_TRUE(main->Import(std::make_shared<fdt::MemoryStream>(exports.back())));
            EXPECT_EQ(comment(main), t.text);
            exports.push_back(export_(main));
            ASSERT_TRUE(session->CloseDtm(kTag, false));
        }
        // Each export names the version of the data set it was made from, which no later one shares.
        const auto unversioned = [](const std::vector<std::uint8_t>& bytes) {
            static const std::regex version(";v\\|[0-9A-F]+\\.[0-9]+;");
            return std::regex_replace(com::utf16leToUtf8(bytes), version, ";");
        };
        EXPECT_TRUE(unversioned(exports[2]) == unversioned(exports[1])) << "the second export differs";
    }

    // An editor's file through the file bar: written by a host, loaded by the bar's Load, read as
    // the DTM's definition readers read it, written again.
    void editorFile(const Text& t, const fs::path& project, const std::string& declaration) {
        os::createFolderChain(project);
        const auto messages = std::make_shared<plinth::UserMessageService>();
        const auto server = std::make_shared<plinth::ResourceServer>();
        const auto bar = DataSetPorter::LoadSaveControl::create();
        std::string hostText = declaration + "<Texts><T a=\"";
        xml::appendAttributeText(hostText, t.text);
        hostText += "\"/></Texts>";
        std::vector<bool> saved;
        std::string read;
        // The host builds its document anew from what it read, under its own declaration, as the
        // editors' models do.
        const auto loading = bar->LoadButtonClick.connect([&](std::string&, std::string& text) {
            xml::SchemaCache reader;
            xml::Document loaded;
            ASSERT_TRUE(reader.ParseText(text, loaded)) << text;
            read = loaded.selectSingleNode("Texts").selectSingleNode("T").getNamedItem("a").text();
            hostText = declaration + "<Texts><T a=\"";
            xml::appendAttributeText(hostText, read);
            hostText += "\"/></Texts>";
        });
        const auto saving = bar->SaveButtonClick.connect([&](std::string& path) {
            bar->SetSaveXmlFileName(path);
            std::string text = hostText;
            saved.push_back(bar->SaveXmlFile(text));
        });
        bar->setEditSuffix("dgn");
        bar->setXmlMajorversion(1);
        ASSERT_TRUE(bar->LoadSave_Initialize(server, messages, project.string(), nullptr, 17, 12));
        bar->SaveAs();
        const fs::path file = project / ("17_12_1_" + std::to_string(bar->languageCode()) + "_dgn.xml");
        const bool latin1 = declaration.find("ISO-8859-1") != std::string::npos || declaration == "<?xml version=\"1.0\"?>";
        if (latin1 && t.beyondLatin1) {
            // The bar writes such a file one byte a character: a character beyond is refused, and
            // nothing is written.
            EXPECT_EQ(saved, std::vector<bool>{false});
            EXPECT_FALSE(os::fileExists(file));
            return;
        }
        ASSERT_EQ(saved, std::vector<bool>{true});
        const std::string first = os::readFile(file);
        // As the DTM's readers of definition files read it.
        xml::SchemaCache parser;
        xml::Document document;
        ASSERT_TRUE(parser.ParseFile(file, document)) << parser.ParseErrorText(document);
        EXPECT_EQ(document.selectSingleNode("Texts").selectSingleNode("T").getNamedItem("a").text(), t.text);
        // As the bar's Load reads it, and saved again.
        ui::CommonDialog::setChooser([&](const ui::CommonDialog::Request&) { return file.string(); });
        ui::UserInput::click(*bar->LoadButton);
        ui::CommonDialog::setChooser({});
        EXPECT_EQ(read, t.text);
        EXPECT_TRUE(messages->Messages().empty()) << messages->Messages().front().text;
        bar->SaveAs();
        EXPECT_EQ(saved, (std::vector<bool>{true, true}));
        const std::string second = os::readFile(file);
        EXPECT_TRUE(second == first) << "the second save: " << parting(first, second);
        bar->LoadSave_Release();
    }

};

TEST_F(TextRoundTrip, ATextReadsBackAsWrittenAndASecondSaveGivesTheSameBytes) {
    const struct {
        const char* what;
        void (TextRoundTrip::*road)(const Text&, const fs::path&);
    } roads[] = {
        {"stored instance", &TextRoundTrip::storedInstance},
        {"export", &TextRoundTrip::exported},
    };
    // The editors write their documents in UTF-8 as the models generate them; a host text of the
    // plain declaration is written in ISO-8859-1, as its replaced declaration says.
    const char* editorDeclarations[] = {"<?xml version='1.0' encoding='UTF-8'?>", "<?xml version=\"1.0\"?>"};
    int index = 0;
    for (const Text& t : texts()) {
        SCOPED_TRACE(t.what);
        for (const auto& road : roads) {
            SCOPED_TRACE(road.what);
            (this->*road.road)(t, folder.path() / std::to_string(++index));
        }
        for (const char* declaration : editorDeclarations) {
            SCOPED_TRACE(std::string("editor's file ") + declaration);
            editorFile(t, folder.path() / std::to_string(++index), declaration);
        }
    }
}

} // namespace
