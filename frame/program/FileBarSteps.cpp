/*
 * Finds the file bar on a page and carries out load, import, save and press steps on it. The
 * constructor looks the bar up once and subscribes to its write event; later steps work on that
 * bar or report that there is none. Each write the bar announces is read back from disk and added
 * to one text, which takeReport hands out and empties, so a caller that drains it after a step
 * sees the files of that step.
 */
#include "frame/program/FileBarSteps.h"

#include "frame/program/ProjectFolder.h"

#include "DataSetPorter/EditorFiles.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <filesystem>
#include <utility>

namespace frame {

namespace {

// A caption as a user reads it: without its access key mark.
std::string shownCaption(const std::string& caption) {
    std::string shown;
    for (const char c : caption)
        if (c != '&')
            shown += c;
    return shown;
}

// Presses the button with the file dialog answering the path once.
void pressWithFile(ui::CommandButton& button, const std::string& path) {
    // Made absolute before the press, so the chooser's answer does not depend on the current
    // directory at the time the dialog asks.
    const std::string absolute = std::filesystem::absolute(path).string();
    ui::CommonDialog::setChooser([absolute](const ui::CommonDialog::Request&) { return absolute; });
    ui::UserInput::click(button);
    // The chooser is set on the class, not on one dialog, so it is cleared here to keep later
    // dialogs from getting this path.
    ui::CommonDialog::setChooser({});
}

} // namespace

FileBarSteps::FileBarSteps(const ui::UserControl& page) : m_bar(find(page)) {
    if (m_bar)
        m_written = m_bar->FileWritten.connect([this](const std::string& path) { note(path); });
}

// Searches depth first in the order of Controls(). The test for the bar comes before the descent,
// and the first bar found wins.
std::shared_ptr<DataSetPorter::LoadSaveControl> FileBarSteps::find(const ui::UserControl& page) {
    for (const auto& control : page.Controls()) {
        if (auto bar = std::dynamic_pointer_cast<DataSetPorter::LoadSaveControl>(control))
            return bar;
        if (const auto inner = std::dynamic_pointer_cast<ui::UserControl>(control))
            if (auto bar = find(*inner))
                return bar;
    }
    return nullptr;
}

// The access key mark is removed from the button's caption, not from the caption asked for:
// "&Load" answers to "load", but not to "&load".
std::shared_ptr<ui::CommandButton> FileBarSteps::button(const std::string& caption) const {
    if (!m_bar)
        return nullptr;
    for (const auto& candidate : {m_bar->ImportButton, m_bar->LoadButton, m_bar->SaveButton, m_bar->HelpButton})
        if (com::equalsNoCase(shownCaption(candidate->caption()), caption))
            return candidate;
    return nullptr;
}

// Load, import and save are claimed even on a page without a bar, so that run can give the reason.
// A press is claimed only when a caption matches.
bool FileBarSteps::handles(const PageStep& step) const {
    if (step.kind == "press")
        return button(step.text) != nullptr;
    return step.kind == "load" || step.kind == "import" || step.kind == "save";
}

bool FileBarSteps::run(const PageStep& step, std::string& error) {
    if (!m_bar) {
        error = "the page places no file bar";
        return false;
    }
    if (step.kind == "load" || step.kind == "import") {
        // A path in the project folder exists only once the steps before made it; the dialog would
        // take a file it cannot read for Cancel, so it is refused here with the reason.
        const std::string path = ProjectFolder::expand(step.text);
        if (const auto failure = com::trap([&] { os::requireReadable(os::nativePath(path)); })) {
            error = "--" + step.kind + ": " + failure->description();
            return false;
        }
        pressWithFile(step.kind == "load" ? *m_bar->LoadButton : *m_bar->ImportButton, path);
    } else if (step.kind == "save")
        m_bar->SaveAs();
    else if (const auto pressed = button(step.text))
        ui::UserInput::click(*pressed);
    return true;
}

void FileBarSteps::note(const std::string& path) {
    m_report += "--- written " + os::nativePath(path).string() + " ---\n";
    std::string text;
    if (com::trap([&] { text = DataSetPorter::EditorFiles::DecodeFileText(os::readFile(os::nativePath(path))); }))
        text = "(cannot be read)\n";
    // Line ends come out as LF: "a\r\nb" is reported as "a\nb\n", and an empty file as one empty
    // line.
    std::erase(text, '\r');
    m_report += text;
    if (!text.ends_with('\n'))
        m_report += '\n';
}

std::string FileBarSteps::takeReport() { return std::exchange(m_report, {}); }

} // namespace frame
