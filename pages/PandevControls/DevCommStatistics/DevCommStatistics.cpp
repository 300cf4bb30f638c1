/*
 * Shows three message counters read from the device by one command whose answer arrives later as
 * an event. Init() connects the handlers, sends the first read and meanwhile shows what the
 * parameter list holds; Refresh sends the same read again. The completion event, matched by
 * kStatisticsReadId, fills the labels from the parameter list or blanks them on failure. While a
 * refresh runs, the button is disabled and the bar is busy, and each way a read can end must undo
 * both. The page also picks one of two logos by the device's HART version and keeps it beside the
 * button bar.
 */
#include "PandevControls/DevCommStatistics/DevCommStatistics.h"

#include "PandevCommand/Fdt_entryPoint.h"
#include "PandevControls/common/FormLayout.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ShownValue.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "ui/Font.h"
#include "ui/Picture.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Debugger.h"

#include <algorithm>

namespace PandevControls {

namespace {

constexpr int16_t kStatisticsCommand = 95;
constexpr int16_t kRefreshingText = 1906;
constexpr const char* kDevCommStatisticsOk = "Ok";
// Taken off twice in UserControl_Resize(), once for the page's edge and once for the frame's.
constexpr float kDevCommStatisticsMargin = 100;


} // namespace

std::shared_ptr<DevCommStatistics> DevCommStatistics::create() {
    auto page = std::make_shared<DevCommStatistics>();
    page->build();
    return page;
}

void DevCommStatistics::build() {
    using L = ui::Label;
    using P = DevCommStatistics;
    // Static, so the table is made once and serves every instance: rows name their control by
    // member pointer, and kForm.build(*this) applies them to this page. The plain rows are fixed
    // captions that no code touches later, so they have no member. Both logos start at the same
    // place because only one is visible at a time.
    static const FormLayout<DevCommStatistics> kForm = {
        row(&P::frStatistics, "frStatistics", {60, 60, 8655, 3015}, {.tag = "1851", .caption = "Statistics"}),
        plain<L, P>("Label1", {360, 480, 3600, 255}, {.tag = "1852", .caption = "Count of STX Messages:", .container = "frStatistics"}),
        row(&P::lblSTXCnt, "lblSTXCnt", {4200, 480, 1800, 255}, {.caption = "STX", .toolTipText = "1856", .container = "frStatistics"}),
        plain<L, P>("Label2", {360, 1080, 3600, 255}, {.tag = "1853", .caption = "Count of ACK Messages:", .container = "frStatistics"}),
        row(&P::lblACKCnt, "lblACKCnt", {4200, 1080, 1800, 255}, {.caption = "ACK", .toolTipText = "1857", .container = "frStatistics"}),
        plain<L, P>("Label3", {360, 1680, 3600, 255}, {.tag = "1854", .caption = "Count of BACK Messages:", .container = "frStatistics"}),
        row(&P::lblBackCnt, "lblBackCnt", {4200, 1680, 1800, 255}, {.caption = "BACK", .toolTipText = "1858", .container = "frStatistics"}),
        row(&P::CmdRefresh, "CmdRefresh", {6600, 2400, 1815, 375}, {.tag = "1855", .caption = "&Refresh", .toolTipText = "1859", .container = "frStatistics"}),
        row(&P::PicHARTLogo, "PicHARTLogo", {120, 3200, 2000, 600}),
        row(&P::PicHARTWirelessLogo, "PicHARTWirelessLogo", {120, 3200, 2610, 525}),
    };
    Move(0, 0, 8775, 4275);
    kForm.build(*this);
    for (const auto& label : {lblSTXCnt, lblACKCnt, lblBackCnt})
        label->font()->setBold(true);
    PicHARTLogo->setPicture(ui::Picture::embedded("HARTLogo", 133, 40));
    PicHARTWirelessLogo->setPicture(ui::Picture::embedded("HARTWirelessLogo", 174, 35));
    // The plain HART logo is the starting choice; placeLogo() swaps the two once the device's
    // version can be asked.
    PicHARTWirelessLogo->setVisible(false);
    addButtonBar();
}

// Needs the parameter manager, so it runs after takeManagers(). Of the bar's buttons only Cancel
// and Help are connected, the ones this page uses.
void DevCommStatistics::connectHandlers() {
    auto& parameters = *m_objParameterManager;
    connectHandler(parameters.UserDefinedCommandFinished, &DevCommStatistics::m_objParameterManager_UserDefinedCommandFinished);
    connectHandler(parameters.DeviceStatus, &DevCommStatistics::m_objParameterManager_DeviceStatus);
    connectHandler(parameters.GoingOnline, &DevCommStatistics::m_objParameterManager_GoingOnline);
    connectHandler(buttonBar()->Cancel, &DevCommStatistics::ButtonControl_Cancel);
    connectHandler(buttonBar()->Help, &DevCommStatistics::ButtonControl_Help);
    connectHandler(CmdRefresh->Click, &DevCommStatistics::CmdRefresh_Click);
    connectHandler(Resize, &DevCommStatistics::UserControl_Resize);
}

bool DevCommStatistics::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    os::Debugger::output("DevCommStatistics --> IDtmActiveXControl_Init --> Start");
    const auto failure = com::trap([&] {
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        controlOpened();
        takeManagers();
        // Read-only: the bar shows Cancel beside Help.
        setUpButtonBar(false, true, false, false, false);
        buttonBar()->ZOrder(0);
        // Must come before ReadStatistics(): the result is delivered only through the completion
        // event, which would be missed without a listener.
        connectHandlers();
        ShowLogo();
        ReadStatistics();
        localize();
        // Does not wait for the read just sent. It shows the values already in the parameter list,
        // and the completion handler calls it again with the new ones.
        ShowCounts();
    });
    if (failure) {
        os::Debugger::output("DevCommStatistics --> IDtmActiveXControl_Init --> FAILED");
        return false;
    }
    os::Debugger::output("DevCommStatistics --> IDtmActiveXControl_Init --> End");
    return true;
}

// All steps share one trap, so an error in one skips those after it and the method returns false.
bool DevCommStatistics::PrepareToRelease() {
    os::Debugger::output("DevCommStatistics --> IDtmActiveXControl_PrepareToRelease --> Start");
    const auto failure = com::trap([&] {
        beginRelease();
        closeHelp();
        controlReleased();
        releaseButtons();
        dropReferences();
    });
    if (failure) {
        os::Debugger::output("DevCommStatistics --> IDtmActiveXControl_PrepareToRelease --> Failed");
        return false;
    }
    os::Debugger::output("DevCommStatistics --> IDtmActiveXControl_PrepareToRelease --> End");
    return true;
}

// Only sends the request. The id placed in the frame comes back as commandId in the completion
// event, which is how the answer is recognised.
void DevCommStatistics::ReadStatistics() {
    const std::string frame = m_objParameterManager->CommandGenerator()->GenericCommandFrameDocument(
        kStatisticsCommand, "0", PandevCommand::fdt_only, false, 0, false, true, kStatisticsReadId);
    // A device type without command 95 gets no request, which would never end: the read ends
    // failed at once.
    if (frame.empty()) {
        ShowNoCounts();
        endRead();
        return;
    }
    m_objParameterManager->SendGenericCommand(frame, PandevDtm::EmptyVariablesDocument(), "");
}

// Takes the counts from the parameter list, not from the reply, so it can be called at any time
// after takeManagers().
void DevCommStatistics::ShowCounts() {
    auto& list = *m_objParameterManager->ParameterListManager();
    lblSTXCnt->setCaption(PandevDtm::ShownParameterText(list, "COUNT_OF_STX_MSG"));
    lblACKCnt->setCaption(PandevDtm::ShownParameterText(list, "COUNT_OF_ACK_MSG"));
    lblBackCnt->setCaption(PandevDtm::ShownParameterText(list, "COUNT_OF_BACK_MSG"));
}

void DevCommStatistics::ShowNoCounts() {
    for (const auto& label : {lblSTXCnt, lblACKCnt, lblBackCnt})
        label->setCaption(PandevDtm::kNoValueText);
}

int DevCommStatistics::hartVersion() {
    return m_objParameterManager->ParameterListManager()->GetInstanceofHARTVersion()->GetVersion();
}

// Init() brings the bar to the front first, so the logos raised here lie above it. The trap keeps
// a failure with the logos from stopping the page's opening.
void DevCommStatistics::ShowLogo() {
    com::trap([&] {
        PicHARTLogo->Move(PicHARTLogo->left(), PicHARTLogo->top(), 2000, 600);
        PicHARTWirelessLogo->Move(PicHARTWirelessLogo->left(), PicHARTWirelessLogo->top(), 2610, 525);
        PicHARTLogo->ZOrder(0);
        PicHARTWirelessLogo->ZOrder(0);
        placeLogo();
    });
}

// Positions the logo relative to the bar's top, so it must run again whenever the bar moves. With
// the bar's top at 3300, the wireless logo goes to 3400 and the other to 3320. Versions equal to
// or above HART7Wireless get the wireless one.
void DevCommStatistics::placeLogo() {
    const float barTop = buttonBar()->top();
    if (hartVersion() >= PandevDtm::HART7Wireless) {
        PicHARTWirelessLogo->setVisible(true);
        PicHARTLogo->setVisible(false);
        PicHARTWirelessLogo->Move(120, barTop + 100, PicHARTWirelessLogo->width(), PicHARTWirelessLogo->height());
        return;
    }
    PicHARTLogo->setVisible(true);
    PicHARTLogo->setTop(barTop + 20);
}

// Restores the idle state. It does no harm when no read is running, which matters because going
// offline calls it in either case.
void DevCommStatistics::endRead() {
    buttonBar()->Busy(false);
    CmdRefresh->setEnabled(true);
}

// The button is disabled first so that no second read can be started during this one. The busy
// state must be set before ReadStatistics(), which may call endRead() before it returns; set
// afterwards, it would never be cleared.
void DevCommStatistics::CmdRefresh_Click() {
    CmdRefresh->setEnabled(false);
    buttonBar()->StatusText(text(kRefreshingText));
    buttonBar()->Busy(true);
    ReadStatistics();
}

// The event also reports commands other than this page's read; those with another id are ignored.
void DevCommStatistics::m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result) {
    if (commandId != kStatisticsReadId)
        return;
    if (!result) {
        // The counts the failed read did not deliver are none, whatever an earlier read gave.
        ShowNoCounts();
        endRead();
        return;
    }
    // A warning the device gave with the counts is part of the read's end.
    const std::string warnings = m_objParameterManager->ActionWarnings(kStatisticsReadId);
    // Without warnings the text is "Ok"; otherwise the warnings follow a full stop directly, so
    // "Low" would give "Ok.Low".
    buttonBar()->StatusText(warnings.empty() ? std::string(kDevCommStatisticsOk)
                                             : std::string(kDevCommStatisticsOk) + "." + warnings);
    buttonBar()->Busy(false);
    ShowCounts();
    CmdRefresh->setEnabled(true);
}

// An event without information leaves the present status text standing. Command "95" with info
// "Busy" gives " Command: 95 Busy" and a line break; without a command the info stands alone
// before the break.
void DevCommStatistics::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    if (info.empty())
        return;
    com::trap([&] { buttonBar()->StatusText(command.empty() ? info + "\r\n" : " Command: " + command + " " + info + "\r\n"); });
}

// An aborted read raises no completion; the parameter manager going offline ends the wait.
void DevCommStatistics::m_objParameterManager_GoingOnline(bool& online) {
    if (!online)
        endRead();
}

// There is nothing to apply or discard here, so closing needs no close kind.
void DevCommStatistics::ButtonControl_Cancel() { closeRequest(); }

void DevCommStatistics::ButtonControl_Help() {
    com::trap([&] { showHelp(kHelpContextId); });
}

// A page 8775 wide with the frame at left 60 gives a frame width of 8515, and zero is the lower
// bound. SetSize() takes the height first. placeLogo() comes last because it reads the bar's top,
// which the new size may have changed.
void DevCommStatistics::UserControl_Resize() {
    com::trap([&] {
        const float w = width();
        const float h = height();
        frStatistics->setWidth(std::max(0.0f, (w - kDevCommStatisticsMargin) - frStatistics->left() - kDevCommStatisticsMargin));
        buttonBar()->SetSize(h - 200, w - 200);
        placeLogo();
    });
}

} // namespace PandevControls
