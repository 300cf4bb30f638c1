/*
 * Fills a class registry with one factory for each control that can be created by ProgID.
 * registerClasses passes most classes through add, whose factory makes a new shared object at each
 * call; ButtonControl brings its own ProgID and create function instead. No control is built by
 * these lambdas until they are called.
 */
#include "ui/Registration.h"

#include "ui/ButtonControl.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/DatePicker.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/MonthView.h"
#include "ui/OptionButton.h"
#include "ui/PictureBox.h"
#include "ui/RichTextBox.h"
#include "ui/Slider.h"
#include "ui/StatusBar.h"
#include "ui/TabDialog.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/Toolbar.h"
#include "ui/VScrollBar.h"

#include "com/ClassRegistry.h"

namespace ui {

namespace {

// T needs a public default constructor, because make_shared cannot reach a protected one such as
// ScrollBar's.
template <class T>
void add(com::ClassRegistry& registry, const char* progId) {
    registry.add(progId, "", [] { return std::make_shared<T>(); });
}

} // namespace

void registerClasses(com::ClassRegistry& registry) {
    // The ProgID cannot be derived from the class name: DatePicker goes under DTPicker, TabDialog
    // under SSTab and FlexGrid under MSFlexGrid. A new control needs its own line here.
    add<Label>(registry, "VB.Label");
    add<TextBox>(registry, "VB.TextBox");
    add<CheckBox>(registry, "VB.CheckBox");
    add<OptionButton>(registry, "VB.OptionButton");
    add<CommandButton>(registry, "VB.CommandButton");
    add<Frame>(registry, "VB.Frame");
    add<PictureBox>(registry, "VB.PictureBox");
    add<Image>(registry, "VB.Image");
    add<Timer>(registry, "VB.Timer");
    add<HScrollBar>(registry, "VB.HScrollBar");
    add<VScrollBar>(registry, "VB.VScrollBar");
    add<FlexGrid>(registry, "MSFlexGridLib.MSFlexGrid");
    add<DatePicker>(registry, "MSComCtl2.DTPicker");
    add<MonthView>(registry, "MSComCtl2.MonthView");
    add<RichTextBox>(registry, "RichTextLib.RichTextBox");
    add<ComboBox>(registry, "VB.ComboBox");
    add<ListBox>(registry, "VB.ListBox");
    add<TabStrip>(registry, "MSComctlLib.TabStrip");
    add<Slider>(registry, "MSComctlLib.Slider");
    add<Toolbar>(registry, "MSComctlLib.Toolbar");
    add<ListView>(registry, "MSComctlLib.ListView");
    add<TabDialog>(registry, "TabDlg.SSTab");
    add<CommonDialog>(registry, "MSComDlg.CommonDialog");
    add<StatusBar>(registry, "MSComctlLib.StatusBar");
    registry.add(ButtonControl::kProgId, "", [] { return ButtonControl::create(); });
}

} // namespace ui
