// Cyclic reading with its one-shot timer, the data set's changes shown in the fields, and Apply.
#include "PandevControls/UserInterface/UserInterface.h"

#include "PandevTables/Server.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXML_Information.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "ZEBPDParameterAccess/CXML_Parameter.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmVariable.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "ui/CheckBox.h"
#include "ui/Timer.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace PandevControls {

namespace {
constexpr long kVariablesNotWritten = static_cast<int32_t>(0x8004060A);
}

void UserInterface::checkCyclical_Click() {
    const bool cycling = m_bCyclicReadPending || TimerCyclical->enabled();
    // Another access runs: the click only takes the tick away; that access ends the busy state.
    if (m_bBusy && !cycling) {
        if (checkCyclical->value() != 0)
            checkCyclical->setValue(0);
        return;
    }
    const bool ticked = checkCyclical->value() == 1;
    if (ticked)
        ShowInfoMessage(PageText(kReadStatusText) + "...", true);
    else if (!m_bCyclicReadPending)
        FinishAccess(true);
    TimerCyclical->setEnabled(ticked);
}

void UserInterface::TimerCyclical_Timer() {
    TimerCyclical->setEnabled(false);
    m_bCyclicReadPending = true;
    ShowInfoMessage(PageText(kReadStatusText) + "...", true);
    if (ReadScreenParameters())
        return;
    // A read that cannot start ends the cycle; its own line stays the last one.
    checkCyclical->setValue(0);
    m_bCyclicReadPending = false;
}

void UserInterface::OnGUIParameterChanged(const std::string& parameterAccess) {
    if (released())
        return;
    // Outside cyclic reading the fields the user is editing keep the user's text; the others
    // follow the data set, so that Apply never writes an old value back over another page's change.
    ShowParameterAccess(parameterAccess, checkCyclical->value() != 1);
}

void UserInterface::ButtonControl_Apply() {
    const auto failure = com::trap([&] {
        ShowInfoMessage(PageText(kApplyingText), true);
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        const auto fields = valueFields();
        const auto& parameters = m_objAccessInformation->Parameter();
        for (long i = 1; i <= parameters->Count(); ++i) {
            auto& parameter = *parameters->Item(i);
            const auto bound = fields.find(parameter.name());
            if (bound == fields.end() || !parameter.writeAccess() || !parameter.persistent())
                continue;
            for (const auto& field : bound->second) {
                com::Variant shown = fieldValue(*field);
                // A field that holds no value (a slider that cannot show the stored one) changed
                // nothing.
                if (shown.isEmpty())
                    continue;
                const std::string stored = storedText(parameter);
                if (stored == com::CStr(shown))
                    continue;
                std::string errorText;
                const auto entry = BuildParameterAccess(parameter, shown, errorText);
                if (!errorText.empty()) {
                    ShowErrorMessage(errorText, false);
                    continue;
                }
                document->DtmVariables()->Add(entry->DtmVariable());
            }
        }
        if (document->DtmVariables()->Count() == 0) {
            ShowInfoMessage(PageText(kNothingChangedText), false);
            return;
        }
        std::string text;
        fdt::VariablesConverter converter;
        if (!converter.Write(document, text))
            com::raise(kVariablesNotWritten, "WriteParameter", converter.errorString());
        if (!m_objParameterManager->VariablesOK(text)) {
            ShowErrorMessage(PageText(kNotAppliedText), false);
            return;
        }
        m_objParameterManager->ApplyConfigData(text);
        ShowInfoMessage(PageText(kAppliedText), false);
    });
    if (failure)
        ShowErrorMessage(PageText(kNotAppliedText) + ": " + failure->description(), false);
}

} // namespace PandevControls
