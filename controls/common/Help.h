#pragma once
// The pages' help button and the closing of help windows on release, on the platform's HTML
// help viewer.

#include <cstdint>
#include <string>

namespace controls {

// Opens the help file for the owner window at the context id, or at the file's default topic
// when the id is 0. The help window's handle; 0 when nothing opened.
int32_t ShowHelp(const std::string& helpFile, int32_t contextId, int32_t ownerWindow);
// Closes every help window of the process.
void CloseAllHelp(int32_t ownerWindow);

// The help file of the pages in the language: program folder & "\..\Help\OnlineHelp_Kestrin"
// & language id & ".chm".
std::string PageHelpFile(long languageId);

} // namespace controls
