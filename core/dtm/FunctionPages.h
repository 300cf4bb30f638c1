#pragma once
// The DTM's page map: which page opens for a function id. Fixed ids have pages of their own;
// every other id is a designed screen and opens the designed-screen page.

#include <string>

namespace PandevDtm {

class FunctionPages {
public:
    static constexpr const char* kDesignedScreenPage = "PandevControls.UserInterface";

    // The ProgID of the page that opens for the id.
    static std::string ProgIdForId(long functionId);
    // True when the id opens a page of its own, so a designed screen cannot use it.
    static bool HasPageOfItsOwn(long functionId) { return ProgIdForId(functionId) != kDesignedScreenPage; }
};

} // namespace PandevDtm
