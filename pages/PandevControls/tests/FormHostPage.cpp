/*
 * Hosts two controls of the library on one page and opens them with the same invoke id, function
 * call and DTM it was given. The host runs its own opening steps first, then links the two
 * controls and opens them in turn.
 */
#include "FormHostPage.h"

#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/MiscControl/MiscControl.h"

#include "com/Error.h"

namespace PandevControls::testing {

std::shared_ptr<FormHostPage> FormHostPage::create() {
    auto page = std::make_shared<FormHostPage>();
    page->build();
    return page;
}

void FormHostPage::registerClasses(com::ClassRegistry& registry) {
    registry.add(kProgId, "", [] { return create(); });
}

void FormHostPage::build() {
    Move(0, 0, 9000, 9000);
    form = add<ConControl>("ConControl1");
    documentLink = add<MiscControl>("MiscControl1");
    // On a page 9000 high this leaves 2200 below the control's top edge.
    documentLink->Move(0, 6800);
    addButtonBar();
}

bool FormHostPage::Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) {
    return !com::trap([&] {
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        takeManagers();
        lockDataSet();
        setUpButtonBar(true, true, true, false, false);
        // The form gets the other control before its own Init runs.
        form->DocumentLinkTab(documentLink);
        // A false result from either control is only stored; the host's Init returns false only
        // when an error is raised.
        formOpened = form->Init(invokeId, functionCall, dtm);
        documentLinkOpened = documentLink->Init(invokeId, functionCall, dtm);
        controlOpened();
    });
}

bool FormHostPage::PrepareToRelease() {
    beginRelease();
    // The form is released while the host still has its locks and references.
    form->PrepareToRelease();
    controlReleased();
    giveBackLocks();
    releaseButtons();
    dropReferences();
    return true;
}

} // namespace PandevControls::testing
