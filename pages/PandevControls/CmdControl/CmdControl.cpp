/*
 * Lays out the command tab and turns its clicks into events for the host; no command is sent to
 * the device from here. create() builds the controls and connects them, and Init later supplies
 * the DTM, its kernel, the texts and the parameter manager. The host then feeds results back
 * through ShowVariables and AddStatusLine, and switches the four Apply buttons as a group.
 * PrepareToRelease drops the objects taken in Init, while the click connections stay with the tab.
 */
#include "PandevControls/CmdControl/CmdControl.h"

#include "PandevControls/common/FormLayout.h"
#include "common/Localization.h"
#include "core/device/DTMVariableAccess.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesDocument.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Font.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/OptionButton.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "os/Locale.h"
#include "os/Paths.h"

#include <algorithm>

namespace PandevControls {

namespace {

constexpr const char* kCmdControlSource = "CmdControl";
constexpr const char* kFlagsVariable = "FLAGS";

} // namespace

// The order is fixed: build() makes the buttons whose events connectHandlers() uses, and that in
// turn calls shared_from_this(), which needs the tab to be owned by a shared pointer already.
// Neither step could therefore move into the constructor as it stands.
std::shared_ptr<CmdControl> CmdControl::create() {
    auto tab = std::make_shared<CmdControl>();
    tab->build();
    tab->connectHandlers();
    return tab;
}

void CmdControl::build() {
    using P = CmdControl;
    // A position counts from the named container, not from the tab: cmdApplyLowerLimit at 180 lies
    // inside fraLowerLimit, which itself lies inside fraOuter. Each container has its row before
    // the controls that name it. The four Apply buttons share the tag 112.
    static const FormLayout<CmdControl> kForm = {
        row(&P::fraOuter, "fraOuter", {120, 120, 8532, 4092}),
        row(&P::fraLowerLimit, "fraLowerLimit", {0, 0, 8415, 885},
            {.tag = "1130", .caption = "Set Lower Limit", .container = "fraOuter"}),
        row(&P::cmdApplyLowerLimit, "cmdApplyLowerLimit", {180, 330, 1215, 330},
            {.tag = "112", .caption = "Apply", .container = "fraLowerLimit"}),
        row(&P::Label1, "Label1", {1560, 396, 6735, 252},
            {.tag = "1134",
             .caption = "The current process variable value will be taken as the lower limit for the first process variable",
             .container = "fraLowerLimit"}),
        row(&P::fraUpperLimit, "fraUpperLimit", {0, 900, 8415, 885},
            {.tag = "1131", .caption = "Set Upper Limit", .container = "fraOuter"}),
        row(&P::cmdApplyUpperLimit, "cmdApplyUpperLimit", {180, 330, 1215, 330},
            {.tag = "112", .caption = "Apply", .container = "fraUpperLimit"}),
        row(&P::Label2, "Label2", {1530, 390, 6735, 252},
            {.tag = "1135",
             .caption = "The current process variable value will be taken as the upper limit for the first process variable",
             .container = "fraUpperLimit"}),
        row(&P::fraEEPROM, "fraEEPROM", {0, 1818, 5775, 1815},
            {.tag = "1132", .caption = "EEPROM Control", .container = "fraOuter"}),
        row(&P::Label7, "Label7", {180, 315, 1335, 252}, {.caption = "Status Flags:", .container = "fraEEPROM"}),
        row(&P::Label6, "Label6", {1560, 336, 4056, 252},
            {.tag = "1138", .caption = "EEPROM control required", .container = "fraEEPROM"}),
        row(&P::optEEPROM, "optEEPROM", {1530, 720, 255, 255}, {.container = "fraEEPROM"}),
        row(&P::Label3, "Label3", {1830, 720, 3855, 252},
            {.tag = "1136", .caption = "Transfer data from shadow RAM into EEPROM (burn)", .container = "fraEEPROM"}),
        row(&P::optShadowRAM, "optShadowRAM", {1530, 1200, 255, 255}, {.container = "fraEEPROM"}),
        row(&P::Label4, "Label4", {1800, 1200, 3855, 252},
            {.tag = "1137", .caption = "Transfer data from EEPROM into shadow RAM (restore)", .container = "fraEEPROM"}),
        row(&P::cmdApplyEEPROM, "cmdApplyEEPROM", {180, 915, 1215, 330},
            {.tag = "112", .caption = "Apply", .container = "fraEEPROM"}),
        row(&P::fraReset, "fraReset", {5880, 1818, 2505, 2172},
            {.tag = "1133", .caption = "Reset", .container = "fraOuter"}),
        row(&P::cmdApplyReset, "cmdApplyReset", {180, 360, 1215, 330},
            {.tag = "112", .caption = "Apply", .container = "fraReset"}),
        row(&P::Label5, "Label5", {180, 876, 2205, 1095},
            {.tag = "1139", .caption = "A master reset will be executed for the device CPU", .container = "fraReset"}),
        row(&P::Label8, "Label8", {0, 3720, 1575, 252},
            {.tag = "1145", .caption = "Device Information", .container = "fraOuter"}),
        row(&P::statusList, "statusList", {1680, 3702, 4092, 288}, {.toolTipText = "1166", .container = "fraOuter"}),
    };
    Move(0, 0, 8730, 4425);
    kForm.build(*this);
    fraOuter->setBorderStyle(0);
    // The label may come without a font object, in which case it simply is not set in bold.
    if (Label6->font())
        Label6->font()->setBold(true);
    // Burn is the preselected choice, so Apply without touching the options asks for a burn.
    optEEPROM->setValue(true);
    // The list is for output: the user cannot type into it, and AddStatusLine adds its entries.
    statusList->setLocked(true);
    statusList->setBackColor(ui::kColorButtonFace);
}

void CmdControl::connectHandlers() {
    // The tab's own controls: they go with it, so the handlers hold it weakly and need no release.
    const std::weak_ptr<CmdControl> weak = std::static_pointer_cast<CmdControl>(shared_from_this());
    // Connects a button to an event that has no arguments. The event is passed as a member pointer
    // and resolved on the locked tab, so a click after the tab's end does nothing. A shared
    // pointer in the handler would close a circle from tab to button to handler and keep the tab
    // alive.
    const auto relay = [&](com::Event<>& click, com::Event<> CmdControl::*event) {
        m_connections.push_back(click.connect([weak, event] {
            if (const auto tab = weak.lock())
                ((*tab).*event).raise();
        }));
    };
    relay(cmdApplyLowerLimit->Click, &CmdControl::ApplyLowerLimit);
    relay(cmdApplyUpperLimit->Click, &CmdControl::ApplyUpperLimit);
    relay(cmdApplyReset->Click, &CmdControl::Reset);
    // This button cannot use relay, since BurnEEPROM takes an argument that has to be read from
    // the option button at the time of the click.
    m_connections.push_back(cmdApplyEEPROM->Click.connect([weak] {
        if (const auto tab = weak.lock())
            tab->cmdApplyEEPROM_Click();
    }));
    m_connections.push_back(Resize.connect([weak] {
        if (const auto tab = weak.lock())
            tab->UserControl_Resize();
    }));
}

bool CmdControl::Init(const std::string&, const std::string&, std::weak_ptr<com::Object> dtm) {
    // No trap of its own: a failure reaches the host's Init.
    const auto main =
        com::required(std::dynamic_pointer_cast<PandevDtm::Main>(dtm.lock()), kCmdControlSource, "The tab was given no DTM");
    // Only a weak reference is kept; the strong one in main ends with Init. The cast gives null
    // for an expired DTM as well as for an object of another type, and both raise the same error.
    m_objDtm = main;
    m_objPlinthDtm = com::required(main->DtmKernel(), kCmdControlSource, "The DTM has no kernel");
    m_objResourceServer = m_objPlinthDtm->ResourceServer();
    // The kernel's parameter manager has to be of the PandevDtm type, because the SIL queries
    // below are made on it.
    m_objParameterManager =
        com::required(std::dynamic_pointer_cast<PandevDtm::ParameterManager>(m_objPlinthDtm->ParameterManager()),
                      kCmdControlSource, "The DTM has no parameter manager");
    // Has to be set before the controls are localized, and text() needs the same path later.
    m_sResourceBasePath = os::programFolder() + "\\PandevResources";
    controls::LocalizeControls(*this, m_objResourceServer, m_sResourceBasePath);
    statusList->Clear();
    // The commands are disabled only when both conditions hold; SIL mode alone leaves them
    // enabled.
    const bool silMode = m_objParameterManager->IsSILMode();
    if (silMode && m_objParameterManager->IsParentQX512())
        setCommandsEnabled(false);
    return true;
}

bool CmdControl::PrepareToRelease() {
    m_objDtm.reset();
    m_objPlinthDtm.reset();
    m_objResourceServer.reset();
    m_objParameterManager.reset();
    return true;
}

// Gives an empty string while there is no resource server, which is the case before Init and after
// PrepareToRelease.
std::string CmdControl::text(int16_t id) const {
    return m_objResourceServer ? m_objResourceServer->GetText(id, m_sResourceBasePath) : std::string();
}

void CmdControl::SetEepromControlRequired(bool required) {
    Label6->setCaption(text(required ? kEepromRequiredText : kEepromNotRequiredText));
}

void CmdControl::ShowVariables(const std::shared_ptr<fdt::VariablesDocument>& document) {
    // Empty entries are skipped, and without a FLAGS variable the label keeps its caption. The
    // shift brings bit 1 to the lowest place: 6 >> 1 = 3 has its lowest bit set, so control is
    // required; 5 >> 1 = 2 does not, so it is not. The loop runs to the end, so of several FLAGS
    // entries the last one decides.
    for (const auto& variable : *document->DtmVariables())
        if (variable && variable->name() == kFlagsVariable)
            SetEepromControlRequired(((com::CLng(PandevDtm::GetVariableValueTrimmed(variable)) >> 1) & 1) != 0);
}

void CmdControl::AddStatusLine(const std::string& line) {
    // The clock is read once for both parts, so the date and the time of a line belong together
    // even around midnight.
    const com::Date now = com::Date::now();
    const auto& locale = os::Locale::current();
    statusList->AddItem(locale.shortDateText(now) + " " + locale.timeText(now) + ": " + line);
    // Selects the line just added, so that the closed list shows the latest message.
    statusList->setListIndex(statusList->newIndex());
}

void CmdControl::setCommandsEnabled(bool enabled) {
    for (const auto& button : {cmdApplyEEPROM, cmdApplyLowerLimit, cmdApplyUpperLimit, cmdApplyReset})
        button->setEnabled(enabled);
}

// Sets the look and lock of the status list again as build() did. Lines can still be added by code
// in this state.
void CmdControl::DisableCommands() {
    setCommandsEnabled(false);
    statusList->setBackColor(ui::kColorButtonFace);
    statusList->setLocked(true);
}

void CmdControl::EnableCommands() { setCommandsEnabled(true); }

void CmdControl::cmdApplyEEPROM_Click() {
    // The event takes its argument by reference, so it needs a named variable. The variable is not
    // read after the raise, so a change made by a handler has no effect here. False means that the
    // restore option is chosen, and optShadowRAM itself is not read.
    bool burn = optEEPROM->value();
    BurnEEPROM.raise(burn);
}

// A failure while resizing is swallowed; the steps after it are left out until the next resize.
void CmdControl::UserControl_Resize() {
    com::trap([&] {
        const float w = width() - 100;
        const float h = height() - 100;
        fraOuter->Move(fraOuter->left(), fraOuter->top(), std::max(0.0f, w), std::max(0.0f, h));
        fraLowerLimit->setWidth(std::max(0.0f, w - fraLowerLimit->left() - 100));
        // The upper limit frame takes its left edge from the EEPROM frame, so the two stay
        // aligned, and keeps its own top and height.
        fraUpperLimit->Move(fraEEPROM->left(), fraUpperLimit->top(), std::max(0.0f, w - fraEEPROM->left() - 100),
                            fraUpperLimit->height());
        // The left edge stays and only the width follows the tab. At a width of 8730, w is 8630
        // and the frame gets 8630 - 5880 - 100 = 2650. At 5000 the result would be -1080, which is
        // held at 0.
        fraReset->setWidth(std::max(0.0f, w - fraReset->left() - 100));
    });
}

} // namespace PandevControls
