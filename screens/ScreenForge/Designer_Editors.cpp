// Designer: the level, mode and border editors, the "..." button and a picture file taken in.
#include "ScreenForge/Designer.h"

#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "plinth/UserMessageService.h"
#include "ui/ColumnHeader.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/Frame.h"
#include "ui/ListView.h"
#include "ui/LoadPicture.h"
#include "ui/Node.h"
#include "ui/PictureBox.h"
#include "ui/TreeView.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <optional>

namespace ScreenForge {

namespace {

constexpr const char* kHelpFilter = "Compiled HTML Help Files (*.chm)|*.chm|All Files (*.*)|*.*";
// Pairs of shown text and patterns, parted by bars, with semicolons between the patterns of one
// pair. A new picture type belongs both in the first pair and in one of its own.
constexpr const char* kPictureFilter =
    "All Picture Files|*.bmp;*.dip;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur|Bitmaps (*.bmp,*.dip)|*.bmp;*.dip|"
    "GIF Images (*.gif)|*.gif|JPEG Images (*.jpg)|*.jpg|Metafiles (*.wmf,*.emf)|*.wmf;*.emf|"
    "Icons (*.ico,*.cur)|*.ico;*.cur|All Files (*.*)|*.*";

// "True", "False" in either case, or a number; nothing for any other text.
std::optional<bool> booleanOf(const std::string& text) {
    std::optional<bool> value;
    // CBool raises an error on text it cannot read, which skips the assignment and leaves the
    // value empty. "0" gives false and "5" gives true.
    com::trap([&] { value = com::CBool(com::Variant(text)); });
    return value;
}

// Either slash ends the folder part, so "pics\old/a.bmp" gives "a.bmp". A path without a slash
// comes back whole, and one ending in a slash gives an empty name.
std::string fileNamePart(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The value stands in the first subitem, beside the property's name. With no row selected the
// result is empty, which the editors then compare with the chosen text.
std::string Designer::selectedRowValue() const {
    const auto row = Properties->selectedItem();
    return row ? row->subItem(1) : std::string();
}

void Designer::setSelectedRowValue(const std::string& value) {
    if (const auto row = Properties->selectedItem())
        row->setSubItem(1, value);
}

// The editor is hidden first, so each early return leaves it closed. The unused argument means
// that leaving the box is never held back. An unchanged text returns before the design is marked
// as changed.
void Designer::UserLevelComboBox_Validate(bool&) {
    HideEditors();
    const std::string chosen = UserLevelComboBox->text();
    if (chosen == selectedRowValue())
        return;
    // A text that names no level would store a level every user is offered.
    const auto level = StandardVisualizationDefs::UserLevelFromName(chosen);
    // The row belongs to the shown screen; with none shown (its application was removed) there
    // is nothing to store it in.
    const auto screen = Layout->Visualization();
    if (level == 0 || !screen)
        return;
    screen->setUserLevel(static_cast<ScreenPlan::Fdt_userLevel>(level));
    // The row is written only after the screen has taken the level, so a refused text leaves the
    // old value on show.
    setSelectedRowValue(chosen);
    m_bModified = true;
}

// Follows the same path as the user level: a name that gives mode 0 changes neither the screen nor
// the row.
void Designer::OperatingModeComboBox_Validate(bool&) {
    HideEditors();
    const std::string chosen = OperatingModeComboBox->text();
    if (chosen == selectedRowValue())
        return;
    const auto mode = StandardVisualizationDefs::OperatingModeFromName(chosen);
    const auto screen = Layout->Visualization();
    if (mode == 0 || !screen)
        return;
    screen->setOperatingMode(static_cast<ScreenPlan::Fdt_operatingMode>(mode));
    setSelectedRowValue(chosen);
    m_bModified = true;
}

void Designer::FrameBorderComboBox_Validate(bool&) {
    com::resumeNext([&] { HideEditors(); });
    const std::string chosen = FrameBorderComboBox->text();
    // The two values are compared as booleans, not as text, so "true" against "True" is no change.
    // If either cannot be read as a boolean, nothing happens.
    const auto border = booleanOf(chosen);
    const auto shown = booleanOf(selectedRowValue());
    if (!border || !shown || *border == *shown)
        return;
    m_bModified = true;
    com::resumeNext([&] {
        // The first column header carries the key of the node whose properties are shown;
        // PathCmd_Click finds its control the same way.
        const auto key = Properties->ColumnHeaders()->Item(1)->key();
        const auto frame = std::dynamic_pointer_cast<ui::Frame>(m_objLayoutManager->Frames().Item(key));
        frame->setBorderStyle(*border ? 1 : 0);
    });
    // Written to the second row by position, so this depends on the border standing there in a
    // frame's property list.
    com::resumeNext([&] { Properties->ListItems()->Item(2)->setSubItem(1, chosen); });
}

// One button serves two properties: the help file when an application is shown, the picture file
// for other nodes.
void Designer::PathCmd_Click() {
    const auto failure = com::trap([&] {
        // Cancelling raises no error; it leaves the file name empty, and the test below then
        // changes nothing.
        CommonDialog->setCancelError(false);
        const bool application = shownNodeType() == ObjectType::anApplication;
        CommonDialog->setFilter(application ? kHelpFilter : kPictureFilter);
        // A cancelled dialog must not hand back the file chosen the time before.
        CommonDialog->setFileName("");
        CommonDialog->ShowOpen();
        const std::string chosen = CommonDialog->fileName();
        const auto screen = Layout->Visualization();
        if (screen && !chosen.empty() && chosen != selectedRowValue()) {
            if (application)
                screen->setHelpPath(chosen);
            else
                ApplyPictureFile(screen->MyWrapper(Properties->ColumnHeaders()->Item(1)->key()), chosen);
            m_bModified = true;
            // Rebuilds the property rows, so the new path needs no setSelectedRowValue.
            ShowNodeProperties(Explorer->selectedItem());
        }
        HideEditors();
    });
    if (!failure)
        return;
    // An error in the trap may have skipped the HideEditors at its end, so the editors are hidden
    // here before the message.
    com::resumeNext([&] { HideEditors(); });
    m_objUserMessageService->ShowInformation(std::to_string(failure->number()) + ": " + failure->description(), "");
}

void Designer::ApplyPictureFile(const std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper, const std::string& path) {
    std::optional<com::Error> failure;
    // Runs a step, keeps only the first error and lets the later steps go on, so the user gets one
    // message at the end however many steps fail.
    const auto step = [&](auto&& run) {
        if (auto e = com::trap(run); e && !failure)
            failure = std::move(e);
    };
    m_bModified = true;
    std::vector<uint8_t> buffer;
    // The path is stored before the file is checked, so the tag holds it even when the file does
    // not exist.
    step([&] { wrapper->PictureBox()->setTag(path); });
    // Only a regular file is read: a folder, a device or a pipe would give no picture, or never end.
    bool exists = false;
    step([&] { exists = os::fileExists(os::nativePath(path)); });
    if (!exists) {
        step([&] { m_objUserMessageService->ShowInformation("Invalid path: \"" + path + "\"", ""); });
        // With no file, a single zero byte takes the place of the image bytes, and the shown
        // picture is cleared.
        buffer.assign(1, 0);
        step([&] { wrapper->PictureBox()->setPicture(nullptr); });
    } else {
        // The hidden box loads the picture at its own size; the next step paints it stretched to
        // the control's width and height, without keeping its proportions.
        step([&] {
            TempPictureBox->setPicture(nullptr);
            TempPictureBox->setAutoSize(true);
            TempPictureBox->setPicture(ui::LoadPicture(path));
        });
        step([&] {
            auto& box = *wrapper->PictureBox();
            // With AutoRedraw on, what is painted lasts through a repaint. The old picture and
            // drawing are cleared first, as PaintPicture only draws on top of them.
            box.setAutoRedraw(true);
            box.setPicture(nullptr);
            box.Cls();
            box.PaintPicture(TempPictureBox->picture(), 0, 0, box.width(), box.height());
        });
        step([&] {
            // The file's own bytes are kept, not the stretched painting, so the stored image has
            // its full size and format.
            const std::string bytes = os::readFile(os::nativePath(path));
            buffer.assign(bytes.begin(), bytes.end());
        });
    }
    step([&] { wrapper->setImageBuffer(buffer); });
    step([&] {
        const auto node = Explorer->selectedItem();
        // Only a node that still has its standard text takes the file's name, along with the
        // tooltip. Any other text stays, including a name taken from an earlier file.
        if (node->text() != m_objExplorerManager->StandardNodeText(ObjectType::aPictureBox, node->key()))
            return;
        wrapper->PictureBox()->setToolTipText(fileNamePart(path));
        node->setText(fileNamePart(path));
    });
    if (failure)
        com::resumeNext([&] { m_objUserMessageService->ShowInformation(failure->description() + ": " + path, ""); });
}

} // namespace ScreenForge
