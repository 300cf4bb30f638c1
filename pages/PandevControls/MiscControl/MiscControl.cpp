/*
 * Lets a user view, type or pick the path of one linked document and marks the box when it differs
 * from the stored value. create must build the controls before it connects them, and Init must
 * then bring the kernel's objects, from which the tab takes its texts, its lock state and the
 * first path. Typing and browsing both end in markLink, which compares the box with the data set
 * and writes nothing there. PrepareToRelease drops those objects, after which the handlers that
 * need the parameter manager return early.
 */
#include "PandevControls/MiscControl/MiscControl.h"

#include "PandevControls/common/ChangeMark.h"
#include "PandevControls/common/FormLayout.h"
#include "common/Localization.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/Frame.h"
#include "ui/TextBox.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <algorithm>

namespace PandevControls {

namespace {

constexpr const char* kMiscControlSource = "MiscControl";
constexpr const char* kLinkVariable = "ZEB_DOCUMENT_LINK";
constexpr const char* kBrowseTitle = "Browse";
constexpr const char* kAllFiles = "All Files (*.*)|*.*";
// The file must exist; the read-only check box is hidden.
constexpr int32_t kBrowseFlags = ui::CommonDialog::kFileMustExist | ui::CommonDialog::kHideReadOnly;

} // namespace

// shared_from_this in connectHandlers needs a shared_ptr that already owns the tab, so the wiring
// is done here and not in a constructor.
std::shared_ptr<MiscControl> MiscControl::create() {
    auto tab = std::make_shared<MiscControl>();
    tab->build();
    tab->connectHandlers();
    return tab;
}

void MiscControl::build() {
    using P = MiscControl;
    static const FormLayout<MiscControl> kForm = {
        row(&P::fraDocumentLink, "fraDocumentLink", {0, 120, 8508, 1272}, {.tag = "1164", .caption = "Document Link"}),
        row(&P::txtDocumentLink, "txtDocumentLink", {120, 300, 8244, 288}, {.container = "fraDocumentLink"}),
        row(&P::cmdBrowse, "cmdBrowse", {120, 720, 1305, 345}, {.tag = "2307", .caption = "Browse", .container = "fraDocumentLink"}),
        row(&P::CommonDialog1, "CommonDialog1", {0, 0, 0, 0}),
    };
    Move(0, 0, 8610, 1560);
    kForm.build(*this);
    // No path can be typed until Init finds a kernel state that lets EnableDocumentLink lift the
    // lock.
    txtDocumentLink->setLocked(true);
}

void MiscControl::connectHandlers() {
    // The tab's own controls: they go with it, so the handlers hold it weakly and need no release.
    const std::weak_ptr<MiscControl> weak = std::static_pointer_cast<MiscControl>(shared_from_this());
    m_connections.push_back(cmdBrowse->Click.connect([weak] {
        if (const auto tab = weak.lock())
            tab->cmdBrowse_Click();
    }));
    m_connections.push_back(txtDocumentLink->Validate.connect([weak](bool& cancel) {
        if (const auto tab = weak.lock())
            tab->txtDocumentLink_Validate(cancel);
    }));
    m_connections.push_back(Resize.connect([weak] {
        if (const auto tab = weak.lock())
            tab->UserControl_Resize();
    }));
}

// A missing DTM, kernel or parameter manager ends the setup and makes the result false; the
// objects taken up to then stay held until PrepareToRelease.
bool MiscControl::Init(const std::string&, const std::string&, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        const auto main = com::required(std::dynamic_pointer_cast<PandevDtm::Main>(dtm.lock()), kMiscControlSource,
                                        "The tab was given no DTM");
        m_objDtm = main;
        m_objPlinthDtm = com::required(main->DtmKernel(), kMiscControlSource, "The DTM has no kernel");
        m_objResourceServer = m_objPlinthDtm->ResourceServer();
        m_sResourceBasePath = os::programFolder() + "\\PandevResources";
        m_objParameterManager = com::required(
            std::dynamic_pointer_cast<PandevDtm::ParameterManager>(m_objPlinthDtm->ParameterManager()), kMiscControlSource,
            "The DTM has no parameter manager");
        m_objFunctionManager = std::dynamic_pointer_cast<PandevDtm::FunctionManager>(m_objPlinthDtm->FunctionManager());
        m_objUserMessageService = m_objPlinthDtm->UserMessageService();
        // This needs the kernel for its state and the message service for mayShowDialogs, so both
        // are fetched first.
        LocalizeAndApplyState();
        ShowDocumentLink();
        // In every kernel state, also where the state hid it.
        cmdBrowse->setVisible(mayShowDialogs());
    });
    if (failure)
        os::Debugger::output("MiscControl --> IDtmActiveXControl_Init --> Error " + failure->description());
    return !failure;
}

bool MiscControl::PrepareToRelease() {
    m_objDtm.reset();
    m_objPlinthDtm.reset();
    m_objParameterManager.reset();
    m_objFunctionManager.reset();
    m_objResourceServer.reset();
    m_objUserMessageService.reset();
    return true;
}

// Shows the parameter manager's value, while storedLink reads the data set; both are
// right-trimmed, so padding alone does not count as a change.
void MiscControl::ShowDocumentLink() {
    txtDocumentLink->setText(com::RTrim(m_objParameterManager->GetParameterValue(kLinkVariable).text()));
}

// Two traps, so that a failed localization still leaves the lock state applied; neither failure
// reaches Init.
void MiscControl::LocalizeAndApplyState() {
    com::trap([&] { controls::LocalizeControls(*this, m_objResourceServer, m_sResourceBasePath); });
    com::trap([&] {
        if (m_objPlinthDtm->State() == kCommunicationSetState)
            DisableDocumentLink();
        else
            EnableDocumentLink();
    });
}

void MiscControl::DisableDocumentLink() {
    txtDocumentLink->setEnabled(false);
    txtDocumentLink->setLocked(true);
    cmdBrowse->setVisible(false);
}

// The kernel state is asked again on each call, whoever makes it: in state 6, or after
// PrepareToRelease, the box stays as it is.
void MiscControl::EnableDocumentLink() {
    if (!m_objPlinthDtm || m_objPlinthDtm->State() == kCommunicationSetState)
        return;
    txtDocumentLink->setEnabled(true);
    txtDocumentLink->setLocked(false);
    cmdBrowse->setVisible(mayShowDialogs());
}

bool MiscControl::mayShowDialogs() const { return m_objUserMessageService && m_objUserMessageService->MayShowDialogs(); }

std::string MiscControl::storedLink() {
    return com::RTrim(com::CStr(m_objParameterManager->ParameterListManager()->GetValueByName(kLinkVariable)));
}

void MiscControl::markLink() {
    if (m_objParameterManager)
        SetChangeMark(*txtDocumentLink, txtDocumentLink->text() != storedLink());
}

void MiscControl::cmdBrowse_Click() {
    if (!m_objParameterManager)
        return;
    std::string path = storedLink();
    // A stored path whose file is gone is not offered. The dialog then starts with no name, and a
    // cancel leaves the box's text as it was.
    if (path.empty() || !os::fileExists(os::nativePath(path)))
        path.clear();
    CommonDialog1->setDialogTitle(kBrowseTitle);
    CommonDialog1->setCancelError(false);
    CommonDialog1->setFilter(kAllFiles);
    CommonDialog1->setFileName(path);
    CommonDialog1->setFlags(kBrowseFlags);
    CommonDialog1->ShowOpen();
    // A cancel leaves the stored path there: the box then shows the stored link again.
    if (CommonDialog1->fileName().empty())
        return;
    txtDocumentLink->setText(CommonDialog1->fileName());
    markLink();
}

// cancel stays untouched, so text that names no existing file is accepted too; markLink only
// compares it.
void MiscControl::txtDocumentLink_Validate(bool&) { markLink(); }

void MiscControl::UserControl_Resize() {
    // The margins nest: a tab width of 8610 gives a frame of 8410 and a box of 8210, and a tab
    // narrower than 200 gives 0, not a negative width.
    fraDocumentLink->setWidth(std::max(0.0f, width() - 200));
    txtDocumentLink->setWidth(std::max(0.0f, fraDocumentLink->width() - 200));
}

} // namespace PandevControls
