/*
 * Opens and closes help through the platform's HTML help viewer and builds the path of the help
 * file for a language.
 */
#include "common/Help.h"

#include "ui/HelpViewer.h"

#include "os/Paths.h"

namespace controls {

// A nonzero id selects the context command, with the id as its data; 0 selects the topic command.
int32_t ShowHelp(const std::string& helpFile, int32_t contextId, int32_t ownerWindow) {
    if (contextId != 0)
        return ui::HelpViewer::Command(ownerWindow, helpFile, ui::HelpViewer::kHelpContext, contextId);
    return ui::HelpViewer::Command(ownerWindow, helpFile, ui::HelpViewer::kDisplayTopic, 0);
}

void CloseAllHelp(int32_t ownerWindow) { ui::HelpViewer::Command(ownerWindow, {}, ui::HelpViewer::kCloseAll, 0); }

std::string PageHelpFile(long languageId) {
    return os::programFolder() + "\\..\\Help\\OnlineHelp_Kestrin" + std::to_string(languageId) + ".chm";
}

} // namespace controls
