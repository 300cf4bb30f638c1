/*
 * Builds a program tree inside the test environment's folder and starts a kernel against it.
 * prepareFolders fills the tree and keeps its bin path in m_program; start derives the schema path
 * from that member, so prepareFolders has to run first.
 */
#include "support/EditorSurroundings.h"

#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"

#include "os/Files.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace plinth::testing {

namespace fs = std::filesystem;

void EditorSurroundings::prepareFolders(const fs::path& project, int firstText, int lastText,
                                        std::initializer_list<std::string_view> languages) {
    // Taken before setProgramFolder below moves the program folder, because the real XML folder is
    // looked up beside the real one.
    const fs::path data = fs::path(os::programFolder()).parent_path();
    m_program = testenv::folder().path() / "program" / "bin";
    std::string texts;
    for (int id = firstText; id <= lastText; ++id)
        texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
    os::createFolderChain(m_program / "EditorResources");
    for (const auto language : languages)
        os::writeFile(m_program / "EditorResources" / (std::string(language) + ".xml"),
                      "<Resources languageId=\"" + std::string(language) + "\">" + texts + "</Resources>");
    // Without an overwrite option fs::copy throws if a target file already exists.
    fs::copy(data / "XML", m_program.parent_path() / "XML", fs::copy_options::recursive);
    testenv::setProgramFolder(m_program);
    os::createFolderChain(project);
}

void EditorSurroundings::start(PlinthDtmMain& kernel, const long& answer) {
    trio.plugInto(kernel);
    container->schemaPath = (m_program.parent_path() / "XML").string();
    EXPECT_TRUE(kernel.Environment("HART-1", container));
    EXPECT_TRUE(kernel.InitNew(""));
    kernel.ResourceServer()->SetLanguageId(9);
    // The lambda holds a reference, so the caller's variable must outlive every message the kernel
    // may raise.
    kernel.UserMessageService()->SetResponder([&answer](const UserMessage& m) {
        return m.kind == UserMessage::Kind::Question ? answer : UserMessage::kOk;
    });
}

} // namespace plinth::testing
