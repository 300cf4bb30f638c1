// The definition-file templates as installed beside the programs: one of each kind, each
// named so that the copy into a project folder finds its kind, each loading through the model
// of its kind against the shipped schemas.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "AlertLexicon/CXMLLoad.h"
#include "PandevCommand/CXMLLoad.h"
#include "ScreenPlan/CXMLLoad.h"
#include "com/Strings.h"
#include "os/Paths.h"
#include "xml/SchemaCache.h"

namespace {

namespace fs = std::filesystem;

// The kind a template's name ends in ("<kind>.xml" in any case); empty for none.
std::string kindOf(const std::string& name) {
    for (const char* kind : {"cmd", "app", "dgn"}) {
        const std::string ending = std::string(kind) + ".xml";
        if (name.size() >= ending.size() && com::equalsNoCase(name.substr(name.size() - ending.size()), ending))
            return kind;
    }
    return {};
}

TEST(DefinitionTemplates, OneOfEachKindLoadsThroughItsModel) {
    const fs::path folder = os::nativePath(os::programFolder() + "\\..\\Templates");
    auto cache = std::make_shared<xml::SchemaCache>();
    std::map<std::string, int> kinds;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().string();
        SCOPED_TRACE(file);
        const std::string kind = kindOf(entry.path().filename().string());
        ++kinds[kind];
        if (kind == "cmd") {
            PandevCommand::CXMLLoad loader;
            std::shared_ptr<PandevCommand::CXML_FDT> root;
            ASSERT_TRUE(loader.Load(file, root, cache)) << loader.errorString();
            ASSERT_NE(root->DtmDeviceType(), nullptr);
            // A template names no device type of its own, so a project's device types leave it out.
            EXPECT_EQ(root->DtmDeviceType()->manufacturerId(), 0);
            EXPECT_EQ(root->DtmDeviceType()->deviceTypeId(), 0);
            EXPECT_GT(root->HARTCommand()->Count(), 0);
            EXPECT_GT(root->CmdParameter()->Count(), 0);
        } else if (kind == "app") {
            ScreenPlan::CXMLLoad loader;
            std::shared_ptr<ScreenPlan::CXML_Device> root;
            ASSERT_TRUE(loader.Load(file, root, cache)) << loader.errorString();
            EXPECT_GT(root->Application()->Count(), 0);
        } else if (kind == "dgn") {
            AlertLexicon::CXMLLoad loader;
            std::shared_ptr<AlertLexicon::CXML_FDT> root;
            ASSERT_TRUE(loader.Load(file, root, cache)) << loader.errorString();
            EXPECT_GT(root->MessageEntry()->Count(), 0);
        }
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"app", 1}, {"cmd", 1}, {"dgn", 1}}));
}

} // namespace
