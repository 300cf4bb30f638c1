// Designer: the five panes above the file bar, their widths, the property list's columns and
// editors, and the Functions list with the property editors' fixed pick lists.
#include "ScreenForge/Designer.h"

#include "ScreenForge/Layout.h"
#include "ScreenForge/ScreenPlayerAPIs.h"
#include "ScreenForge/StandardVisualizationDefs.h"
#include "ScreenForge/ToolBox.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXML_DevFunction.h"
#include "ZEBPDAccessInformation/CXML_Information.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "fdt/EnumeratorEntry.h"
#include "ui/ColumnHeader.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/ListBox.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/Metrics.h"
#include "ui/MonthView.h"
#include "ui/PictureBox.h"
#include "ui/Screen.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <algorithm>
#include <string>

namespace ScreenForge {

namespace {

// Positions and sizes on the page count in twips. This gap separates neighbouring frames and also
// keeps the contents off their frame's left, right and lower edges.
constexpr float kGap = 90;
// Room kept free at the top, both for the frames inside the main frame and for each control inside
// its own frame.
constexpr float kFrameTop = 180;
constexpr size_t kSortWidth = 20;
constexpr const char* kDesignerPanesListKeyPrefix = "CL ";
// The band keeps this much of the main frame free at either side, and the layout frame this far inside it.
constexpr float kBandMargin = 360;
// Has to equal kGap, and kBandMargin four times kGap: only then do the shares ZoomPicture_Resize
// works out give the same widths again in ArrangePanes.
constexpr float kBandGap = 90;

} // namespace

// Runs in a fixed order: the containers first, since positions count from the container, then the
// shares' first layout, then the editors, which take over the container the property list has just
// been given. The flag keeps ZoomPicture_Resize out while the band is being placed.
void Designer::InitPanes() {
    m_bArrangingPanes = true;
    // The three shares add up to 1 and divide the width left after the gaps. With 17000 twips the
    // toolbox gets 3000, the layout 10000 and the explorer 4000.
    m_sngExplorerShare = 4.0f / 17;
    m_sngLayoutShare = 10.0f / 17;
    m_sngToolboxShare = 3.0f / 17;

    const std::pair<std::shared_ptr<ui::Frame>, std::shared_ptr<ui::Control>> panes[] = {
        {ToolboxFrame, ToolBox}, {LayoutFrame, Layout}, {ExplorerFrame, Explorer},
        {PropertiesFrame, Properties}, {CommandFrame, Commands},
    };
    for (const auto& [frame, control] : panes) {
        frame->setContainer(MainFrame);
        control->setContainer(frame);
    }
    ZoomPicture->setContainer(MainFrame);
    ScreenPlayerAPIs::SetSizingBorder(*ZoomPicture, *this);

    ArrangePanes(kGap, kGap);

    for (const auto& editor : {std::static_pointer_cast<ui::Control>(UserLevelComboBox),
                               std::static_pointer_cast<ui::Control>(OperatingModeComboBox),
                               std::static_pointer_cast<ui::Control>(FrameBorderComboBox),
                               std::static_pointer_cast<ui::Control>(ParameterComboBox),
                               std::static_pointer_cast<ui::Control>(CodeTableComboBox),
                               std::static_pointer_cast<ui::Control>(TextBox)}) {
        editor->ZOrder(0);
        editor->setVisible(false);
        // This is PropertiesFrame, set in the loop above, so the editors and the list share one
        // coordinate system and an editor can lie over a row.
        editor->setContainer(Properties->container());
    }
    const float icon = static_cast<float>(ui::Metrics::systemMetric(ui::Metrics::kSmallIconHeight));
    // The system metric is in pixels and the button's size in twips: 16 pixels at 15 twips each
    // give 240. The icon height serves for both sides.
    PathCmd->setHeight(icon * static_cast<float>(ui::Screen::TwipsPerPixelY()));
    PathCmd->setWidth(icon * static_cast<float>(ui::Screen::TwipsPerPixelX()));
    PathCmd->ZOrder(0);
    PathCmd->setVisible(false);
    PathCmd->setContainer(PropertiesFrame);
    MonthView->Move(Properties->left(), Properties->top());
    KeyCatcher->ZOrder(1);
    m_bArrangingPanes = false;
}

// Lays out three columns from the current shares; the outer two are split into an upper and a
// lower frame. Each frame is placed from the edges of those before it, so the order of the steps
// matters. Each step runs on its own, so one that fails does not stop the rest.
void Designer::ArrangePanes(float left, float top) {
    com::resumeNext([&] {
        MainFrame->Move(left, top, width() - 2 * kGap, height() - 2 * kGap - LoadSaveControl->height());
    });
    const float H = MainFrame->height() - kFrameTop - kGap;
    // Three columns need four gaps: one at either side and two between them. A main frame of 17360
    // twips leaves 17000 to share out.
    const float W = MainFrame->width() - 4 * kGap;
    com::resumeNext([&] { ToolboxFrame->Move(kGap, kFrameTop, W * m_sngToolboxShare, H / 3 * 2); });
    com::resumeNext([&] {
        LayoutFrame->Move(ToolboxFrame->left() + ToolboxFrame->width() + kGap, ToolboxFrame->top(), W * m_sngLayoutShare, H);
    });
    com::resumeNext([&] {
        ExplorerFrame->Move(LayoutFrame->left() + LayoutFrame->width() + kGap, ToolboxFrame->top(),
                            W * m_sngExplorerShare, H / 3 * 2);
    });
    com::resumeNext([&] {
        // The lower frame ends level with the layout frame. With H at 9000 the upper one takes
        // 6000, the gap 90 and this one 3000 - 90 = 2910, together 9000. The properties frame
        // below the explorer is worked out the same way.
        CommandFrame->Move(ToolboxFrame->left(), ToolboxFrame->top() + ToolboxFrame->height() + kGap,
                           ToolboxFrame->width(), LayoutFrame->height() / 3 - kGap);
    });
    com::resumeNext([&] {
        PropertiesFrame->Move(ExplorerFrame->left(), ExplorerFrame->top() + ExplorerFrame->height() + kGap,
                              ExplorerFrame->width(), LayoutFrame->height() / 3 - kGap);
    });
    const std::pair<std::shared_ptr<ui::Control>, std::shared_ptr<ui::Frame>> inside[] = {
        {ToolBox, ToolboxFrame}, {Layout, LayoutFrame}, {Explorer, ExplorerFrame},
        {Properties, PropertiesFrame}, {Commands, CommandFrame},
    };
    for (const auto& pane : inside) {
        const auto& control = pane.first;
        const auto& frame = pane.second;
        com::resumeNext([&] { control->Move(kGap, kFrameTop, frame->width() - 2 * kGap, frame->height() - kFrameTop - kGap); });
        com::resumeNext([&] { control->ZOrder(0); });
    }
    com::resumeNext([&] {
        // The band reaches one gap beyond the layout frame on the left and right, so its edges lie
        // in the gaps between the columns. It goes behind the panes because it would cover the
        // layout frame otherwise.
        ZoomPicture->Move(LayoutFrame->left() - kGap, LayoutFrame->top() + kGap, LayoutFrame->width() + 2 * kGap,
                          LayoutFrame->height() - kGap);
    });
    com::resumeNext([&] { ZoomPicture->ZOrder(1); });
}

// The panes are hidden while they move and shown again at the end. The flag matters here: the main
// frame already has its new width while the band still has its old one, and ZoomPicture_Resize
// would turn that mixture into wrong shares.
void Designer::UserControl_Resize() {
    m_bArrangingPanes = true;
    const std::shared_ptr<ui::Control> shown[] = {Layout, Properties, LoadSaveControl, ToolBox, Commands, Explorer};
    for (const auto& control : shown)
        com::resumeNext([&] { control->setVisible(false); });
    com::resumeNext([&] { ArrangePanes(MainFrame->left(), MainFrame->top()); });
    // ArrangePanes has just brought the property list to the front of the container it shares with
    // these editors, so they have to be raised above it again.
    for (const auto& editor : {std::static_pointer_cast<ui::Control>(UserLevelComboBox),
                               std::static_pointer_cast<ui::Control>(OperatingModeComboBox),
                               std::static_pointer_cast<ui::Control>(FrameBorderComboBox),
                               std::static_pointer_cast<ui::Control>(ParameterComboBox),
                               std::static_pointer_cast<ui::Control>(CodeTableComboBox),
                               std::static_pointer_cast<ui::Control>(TextBox), std::static_pointer_cast<ui::Control>(PathCmd)})
        com::resumeNext([&] { editor->ZOrder(0); });
    com::resumeNext([&] { HideEditors(); });
    com::resumeNext([&] { FitPropertyList(); });
    com::resumeNext([&] {
        // The toolbox frame's left is one gap, which serves as the bar's left margin too. The main
        // frame's height leaves out the bar's height and two gaps, so the bar starts where the
        // main frame ends.
        LoadSaveControl->Move(ToolboxFrame->left(), height() - LoadSaveControl->height() - kGap, width() - 2 * kGap);
    });
    for (const auto& control : shown)
        com::resumeNext([&] { control->setVisible(true); });
    m_bArrangingPanes = false;
}

// Sizes the name column to its longest text and gives the value column the rest of the list, or
// more where a value needs it. The editors are then fitted to the columns, so this has to run
// again whenever the list's width changes.
void Designer::FitPropertyList() {
    auto& columns = *Properties->ColumnHeaders();
    const auto first = columns.Item(1);
    const auto second = columns.Item(2);
    const float listWidth = Properties->width();
    first->setWidth(static_cast<float>(MeasureText(first->text())));
    // A name column as wide as the list leaves no rest, and the difference would be zero or
    // negative; the value column then takes the whole list width.
    second->setWidth(listWidth > second->left() ? listWidth - second->left() - 70 : listWidth);
    bool overflowed = false;
    for (const auto& item : *Properties->ListItems()) {
        const auto textWidth = static_cast<float>(MeasureText(item->text()));
        if (first->width() < textWidth) {
            first->setWidth(textWidth);
            // A wider name column moves the value column to the right, so its rest is worked out
            // anew. Once a value has overflowed, its width must not be cut back to that rest.
            if (!overflowed)
                second->setWidth(listWidth - second->left());
        }
        const auto valueWidth = static_cast<float>(MeasureText(item->subItem(1)));
        if (valueWidth + second->left() - Properties->left() > listWidth) {
            second->setWidth(valueWidth - 70);
            overflowed = true;
        }
    }
    const float editorWidth = listWidth > first->width() ? listWidth - first->width() : listWidth;
    for (const auto& editor : {std::static_pointer_cast<ui::Control>(UserLevelComboBox),
                               std::static_pointer_cast<ui::Control>(OperatingModeComboBox),
                               std::static_pointer_cast<ui::Control>(FrameBorderComboBox),
                               std::static_pointer_cast<ui::Control>(ParameterComboBox),
                               std::static_pointer_cast<ui::Control>(CodeTableComboBox),
                               std::static_pointer_cast<ui::Control>(TextBox)})
        editor->setWidth(editorWidth);
    PathCmd->setLeft(Properties->left() + listWidth - PathCmd->width());
    TextBox->setLeft(Properties->left() + second->left());
}

// Rebuilds the Functions list and the pick lists from m_objAccessInformation, so it has to follow
// each exchange of that object, as in ChangeDeviceIdentity. Without access information it raises
// an error, and the callers in the file handling carry on past it.
void Designer::FillFunctionList() {
    Commands->setVisible(false);
    auto& columns = *Commands->ColumnHeaders();
    // The widths start small again on each fill, since widen can only enlarge a column and would
    // otherwise keep the width of the previous device type's texts.
    columns.Item(1)->setWidth(static_cast<float>(MeasureText("8")));
    columns.Item(2)->setWidth(static_cast<float>(MeasureText("(8)")));
    columns.Item(3)->setWidth(0);
    const auto widen = [&](long column, const std::string& text) {
        const auto width = static_cast<float>(MeasureText(text));
        if (width > columns.Item(column)->width())
            columns.Item(column)->setWidth(width);
    };

    auto& rows = *Commands->ListItems();
    rows.Clear();
    auto& info = *com::required(m_objAccessInformation, "Designer", "No access information");
    int16_t position = 1;
    const auto& functions = info.DevFunction();
    for (long i = 1; i <= functions->Count(); ++i) {
        const auto& function = functions->Item(i);
        const auto entry = com::required(function->EnumeratorEntry(), "Designer", "A device function without entry");
        const std::string number = std::to_string(position);
        const auto row = rows.Add(position, kDesignerPanesListKeyPrefix + number, entry->name());
        const std::string index = std::to_string(entry->index());
        // The tag keeps the bare index of the function, while the second column shows it in
        // brackets.
        row->setTag(index);
        row->setSubItem(1, "(" + index + ")");
        row->ListSubItems()->Item(1)->setForeColor(ui::kColorGrayText);
        row->setSubItem(2, function->comment());
        widen(1, row->text());
        widen(2, "(" + row->subItem(1) + ")");
        widen(3, row->subItem(2));
        position = com::CInt(com::Variant(static_cast<int32_t>(position) + 1));
    }

    // Rows sort as text: numbers right-aligned in a hidden column sort by value.
    Commands->setSortKey(0);
    // A fourth column of width 0 carries the sort text just for the sort and is removed
    // afterwards; the rows keep the order they got. Sort keys and sub-items count from 0 at the
    // row's own text, columns from 1, so sub-item 3 is column 4.
    columns.Add(0, {}, "Dummy", 0);
    for (long i = rows.Count(); i >= 1; --i) {
        const auto row = rows.Item(i);
        const std::string padded = std::string(kSortWidth, ' ') + row->text();
        // Keeps the last 20 characters of the padded text: "7" becomes 19 spaces and the digit,
        // "12" 18 spaces and two digits, so 7 comes before 12. Of a longer text only the last 20
        // characters count.
        row->setSubItem(3, padded.substr(padded.size() - kSortWidth));
    }
    Commands->setSortKey(3);
    Commands->setSortOrder(ui::ListItemCollection::kAscending);
    Commands->setSorted(true);
    columns.Remove(4);
    if (rows.Count() > 0) {
        // Taken after the sort, so this is the first row the user sees. An empty list has no row
        // to select.
        Commands->setSelectedItem(rows.Item(1));
        Commands->EnsureVisible(*rows.Item(1));
    }
    Commands->setSorted(false);
    Commands->setVisible(true);

    UserLevelComboBox->Clear();
    for (int32_t level = 1; level <= 4; ++level)
        UserLevelComboBox->AddItem(StandardVisualizationDefs::UserLevelName(level));
    OperatingModeComboBox->Clear();
    for (int32_t mode = 1; mode <= 3; ++mode)
        OperatingModeComboBox->AddItem(StandardVisualizationDefs::OperatingModeName(mode));
    FrameBorderComboBox->Clear();
    FrameBorderComboBox->AddItem(com::CStr(com::Variant(true)));
    FrameBorderComboBox->AddItem(com::CStr(com::Variant(false)));
    ParameterComboBox->Clear();
    const auto& parameters = info.Parameter();
    for (long i = 1; i <= parameters->Count(); ++i)
        ParameterComboBox->AddItem(parameters->Item(i)->name());
}

// Going to the toolbox ends the work in the other panes: selections in the layout are dropped, if
// it has a visualization, and open property editors close.
void Designer::ToolBox_GotFocus() {
    com::resumeNext([&] {
        if (const auto& screen = Layout->Visualization())
            screen->ResetAllSelections();
    });
    com::resumeNext([&] { HideEditors(); });
}

void Designer::ZoomPicture_Paint() { com::resumeNext([&] { ZoomPicture->ZOrder(1); }); }

// Turns the band's new edges into column widths and shares. ArrangePanes then lays out the page
// from those shares, which also puts the band itself back to its full height.
void Designer::ZoomPicture_Resize() {
    // Moving the band from here raises its resize again; so does laying out the whole page.
    if (m_bResizingBand || m_bArrangingPanes)
        return;
    m_bResizingBand = true;
    auto& band = *ZoomPicture;
    const auto bandRight = [&] { return band.left() + band.width(); };
    com::resumeNext([&] {
        if (band.left() < kBandMargin)
            band.Move(kBandMargin, {}, bandRight() - kBandMargin);
    });
    com::resumeNext([&] {
        if (MainFrame->width() - bandRight() < kBandMargin)
            band.setWidth(MainFrame->width() - kBandMargin - band.left());
    });
    // The same width ArrangePanes shares out. In a main frame of 10000 with the band from 2000 to
    // 7000, the toolbox gets 1910, the layout 4820 and the explorer 2910, together 9640, so the
    // shares again add up to 1.
    const float available = MainFrame->width() - kBandMargin;
    com::resumeNext([&] {
        ToolboxFrame->setWidth(band.left() - kBandGap);
        m_sngToolboxShare = ToolboxFrame->width() / available;
        CommandFrame->setWidth(ToolboxFrame->width());
    });
    com::resumeNext([&] {
        LayoutFrame->Move(band.left() + kBandGap, {}, band.width() - 2 * kBandGap);
        m_sngLayoutShare = LayoutFrame->width() / available;
    });
    com::resumeNext([&] {
        ExplorerFrame->Move(bandRight(), {}, MainFrame->width() - bandRight() - kBandGap);
        PropertiesFrame->Move(ExplorerFrame->left(), {}, ExplorerFrame->width());
        m_sngExplorerShare = ExplorerFrame->width() / available;
    });
    com::resumeNext([&] { band.ZOrder(1); });
    // Moves the band as well, and the resize this raises returns at once because m_bResizingBand
    // is still set.
    com::resumeNext([&] { ArrangePanes(MainFrame->left(), MainFrame->top()); });
    com::resumeNext([&] { FitPropertyList(); });
    m_bResizingBand = false;
}

} // namespace ScreenForge
