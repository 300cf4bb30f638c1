#pragma once
// The file bar's steps on any page that places the bar, and on the bar's own stand-in host:
// --load PATH and --import PATH press the button with the file dialog answering PATH, --save runs
// the bar's Save as its hosts save (also while the button is disabled), --press CAPTION presses
// one of the bar's buttons by its caption. Every file the bar writes is kept for the report.

#include "frame/program/PageStep.h"

#include "com/Event.h"

#include <memory>
#include <string>

namespace DataSetPorter {
class LoadSaveControl;
}
namespace ui {
class CommandButton;
class UserControl;
} // namespace ui

namespace frame {

class FileBarSteps {
public:
    explicit FileBarSteps(const ui::UserControl& page);
    // It listens to the bar with its own address.
    FileBarSteps(const FileBarSteps&) = delete;
    FileBarSteps& operator=(const FileBarSteps&) = delete;

    // A file-bar step: load, import, save, or a press of a caption one of the bar's buttons has.
    bool handles(const PageStep& step) const;
    // False, with the reason, when the page places no file bar.
    bool run(const PageStep& step, std::string& error);
    // Each file written since the last call, with its text: "--- written PATH ---" and the lines.
    std::string takeReport();

    // The page's file bar, or the one of an embedded user control; nothing when none.
    static std::shared_ptr<DataSetPorter::LoadSaveControl> find(const ui::UserControl& page);

private:
    std::shared_ptr<ui::CommandButton> button(const std::string& caption) const;
    void note(const std::string& path);

    std::shared_ptr<DataSetPorter::LoadSaveControl> m_bar;
    std::string m_report;
    com::Connection m_written;
};

} // namespace frame
