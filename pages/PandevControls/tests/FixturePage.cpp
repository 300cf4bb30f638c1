/*
 * Builds a small page, takes it through the opening steps in Init and back through the releasing
 * steps in PrepareToRelease. Two flags, stored by create before the controls are built, are read
 * only during Init: one decides whether lock handlers are connected, the other whether opening
 * stops with an error. The Cancel and Close buttons both end in the same close request.
 */
#include "FixturePage.h"

#include "core/dtm/FunctionManager.h"

#include "com/Error.h"

namespace PandevControls::testing {

namespace {
constexpr int32_t kHelpContextId = 1100;
}

std::shared_ptr<FixturePage> FixturePage::create(bool handlesLockEvents, bool failsToOpen) {
    auto page = std::make_shared<FixturePage>();
    page->m_handlesLockEvents = handlesLockEvents;
    page->m_failsToOpen = failsToOpen;
    page->build();
    return page;
}

void FixturePage::registerClasses(com::ClassRegistry& registry) {
    registry.add(kProgId, "", [] { return create(); });
    registry.add(kQuietProgId, "", [] { return create(false); });
    // Lock handling stays on here, so this page differs from the plain one only in its failing
    // Init.
    registry.add(kFailingProgId, "", [] { return create(true, true); });
}

void FixturePage::build() {
    Move(0, 0, 6000, 4000);
    fraGeneral = add<ui::Frame>("fraGeneral");
    fraGeneral->setTag("1201");
    lblTag = add<ui::Label>("lblTag", fraGeneral);
    lblTag->setCaption("Tag");
    lblTag->setTag("1500");
    txtTag = add<ui::TextBox>("txtTag", fraGeneral);
    txtPath = add<ui::TextBox>("txtPath", fraGeneral);
    // The escape yields one backslash followed by the letter n, two characters and not a line
    // break.
    txtPath->setText("C:\\new");
    addButtonBar();
}

bool FixturePage::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    // An error raised in any step skips the remaining ones and turns into a false result; nothing
    // here undoes the steps already done.
    return !com::trap([&] {
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        createSchemaCache();
        createTableServer();
        takeManagers();
        lockDataSet();
        // Raised after lockDataSet but before connectHandlers and controlOpened, so a failed
        // opening has been through the lock step without reaching either.
        if (m_failsToOpen)
            com::raise(com::err::InvalidProcedureCall, "FixturePage", "cannot show the device");
        connectHandlers();
        setUpButtonBar(true, true, true, false, true);
        applyEditableRule();
        localize();
        controlOpened();
    });
}

bool FixturePage::PrepareToRelease() {
    beginRelease();
    closeHelp();
    disableControls();
    controlReleased();
    giveBackLocks();
    releaseButtons();
    dropReferences();
    return true;
}

// Any level other than these two is refused.
bool FixturePage::admitsEditing(long level) const {
    return level == PandevDtm::FunctionManagerUserLevel::maintenance ||
           level == PandevDtm::FunctionManagerUserLevel::planningEngineer;
}

void FixturePage::connectHandlers() {
    // Without the flag only the lock events go unhandled; the buttons are connected either way.
    if (m_handlesLockEvents)
        connectLockHandlers();
    connectHandler(buttonBar()->Cancel, &FixturePage::ButtonControl_Cancel);
    connectHandler(buttonBar()->Close, &FixturePage::ButtonControl_Close);
    connectHandler(buttonBar()->Help, &FixturePage::ButtonControl_Help);
}

void FixturePage::ButtonControl_Cancel() { closeRequest(); }

void FixturePage::ButtonControl_Close() { closeRequest(); }

void FixturePage::ButtonControl_Help() { showHelp(kHelpContextId); }

} // namespace PandevControls::testing
