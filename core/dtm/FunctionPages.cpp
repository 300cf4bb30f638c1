/*
 * Maps a function id to the ProgID of its page through one stateless switch. HasPageOfItsOwn in
 * the header compares this result with kDesignedScreenPage, so adding a case here also takes that
 * id away from designed screens.
 */
#include "core/dtm/FunctionPages.h"

namespace PandevDtm {

std::string FunctionPages::ProgIdForId(long functionId) {
    switch (functionId) {
    case 101: return "PandevControls.IdentControl";
    case 102: return "PandevControls.ConfiControl";
    case 103: return "PandevControls.ObserveControl";
    case 104: return "PandevControls.DiagControl";
    case 105: return "PandevControls.ParaControl";
    case 106: return "PandevControls.SimulationControl";
    case 107: return "PandevControls.CompControl";
    case 110: return "PandevControls.AboutControl";
    case 112: return "PandevControls.ListControl";
    case 114: return "PandevTest.TestControl"; // a page of a component outside the DTM; no list offers it
    case 120: return "FrameSmith.HARTEditControl";
    case 121: return "ScreenForge.Designer";
    case 122: return "AlertSmith.AlertSmithCtl";
    case 307: return "PandevControls.DevCommStatistics";
    case 1001: return "PandevControls.WirelessCnfgControl";
    // Id 108 has no case, so it yields the designed-screen page and HasPageOfItsOwn(108) is false.
    default: return kDesignedScreenPage;
    }
}

} // namespace PandevDtm
