// HARTEditControl: the pick lists and the document's parameter names.
#include "FrameSmith/HARTEditControl.h"

#include "FrameSmith/ParameterVocabulary.h"
#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_FDT.h"

namespace FrameSmith {

// Each list is cleared before it is filled, so a repeated call does not double the entries. The
// vectors are function-local statics, so the stored pointers stay valid.
void HARTEditControl::FillFixedPickLists() {
    const std::pair<ui::ComboBox*, const std::vector<std::string>*> lists[] = {
        {CommandTypeComboBox.get(), &ParameterVocabulary::CommandTypes()},
        {GridCodeComboBox.get(), &ParameterVocabulary::ResponseCodeTypes()},
        {GridParamComboBox.get(), &ParameterVocabulary::ParameterTypes()},
    };
    for (const auto& [list, items] : lists) {
        list->Clear();
        for (const auto& item : *items)
            list->AddItem(item);
    }
    // The starting texts are set after the fill and match offered entries. "error" is picked
    // explicitly because the response-code list begins with a blank.
    CommandTypeComboBox->setText("read");
    GridCodeComboBox->setText("error");
    GridParamComboBox->setText("byte");
}

void HARTEditControl::FillParameterNamePickList(ui::ComboBox& box) {
    box.Clear();
    // The blank entry comes first, ahead of the sorted names, so a row can be left without a
    // parameter.
    box.AddItem(" ");
    for (const auto& name : SortedParameterNames())
        box.AddItem(name);
}

std::vector<std::string> HARTEditControl::SortedParameterNames() {
    // A temporary vocabulary is enough here, since listing names never builds the command index.
    return ParameterVocabulary(m_objFDT).SortedParameterNames();
}

std::shared_ptr<PandevCommand::CXML_CmdParameter> HARTEditControl::FindParameter(const std::string& name) {
    return ParameterVocabulary(m_objFDT).FindParameter(name);
}

} // namespace FrameSmith
