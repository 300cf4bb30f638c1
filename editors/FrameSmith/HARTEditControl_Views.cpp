// HARTEditControl: the command view, its grids and the parameter grid. Until they are built these
// steps leave the controls as the form designed them, so the page loads, shows and saves documents.
#include "FrameSmith/HARTEditControl.h"

#include "PandevCommand/CXML_CmdParameter.h"

namespace FrameSmith {

void HARTEditControl::SetUpRequestGrid() {}

void HARTEditControl::SetUpResponseGrid() {}

void HARTEditControl::SetUpResponseCodeGrid(int16_t, const std::string&) {}

void HARTEditControl::SetUpParameterGrid() {}

void HARTEditControl::FillFixedPickLists() {}

void HARTEditControl::AddCommandNumber(int16_t) {}

bool HARTEditControl::ShowCommand(int16_t, const std::string&, bool) { return false; }

void HARTEditControl::StoreCommand() {}

void HARTEditControl::FillParameterNamePickList(ui::ComboBox&) {}

std::vector<std::string> HARTEditControl::SortedParameterNames() { return {}; }

std::shared_ptr<PandevCommand::CXML_CmdParameter> HARTEditControl::FindParameter(const std::string&) { return nullptr; }

void HARTEditControl::FillParameterRow(const std::shared_ptr<PandevCommand::CXML_CmdParameter>&) {}

} // namespace FrameSmith
