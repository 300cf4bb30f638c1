// The bound fields: each prepared as the runtime creates it, filled from the stored data set at
// start, enabled by the lock, the screen's user level and the busy mark of an access.
#include "PandevControls/UserInterface/UserInterface.h"

#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXML_Information.h"
#include "common/ValueTexts.h"
#include "core/device/ShownValue.h"
#include "core/parameters/ParameterManager.h"
#include "ui/ButtonControl.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/CommandButton.h"
#include "ui/Screen.h"
#include "ui/TextBox.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <unordered_map>
#include <vector>

namespace PandevControls {

namespace {

using ScreenPlayer::ControlWrapper;

constexpr const char* kStoredValuesText = "Last stored offline data set";
constexpr int32_t kColorHighlightText = ui::systemColor(14);

// Empties the box as well as colouring it, so the preparation has to come before ShowStoredValues,
// which fills in the value.
void SetTextBoxReadOnly(ui::TextBox& box) {
    box.setForeColor(ui::kColorWindowText);
    box.setBackColor(ui::kColorButtonFace);
    box.setText("");
}

void SetTextBoxInvalid(ui::TextBox& box) {
    box.setBackColor(ui::kColorHighlight);
    box.setForeColor(kColorHighlightText);
    box.setText("INVALID");
}

// The characters that a text variable of its byte length holds (packed ASCII: four in three
// bytes); 0 for a variable that is no text or of no known length.
int32_t textCharacters(const ZEBPDAccessInformation::CXML_Parameter& parameter) {
    // Multiplying before dividing keeps the whole characters of an odd length: 6 bytes of packed
    // ASCII give 24 / 3 = 8 characters, and 4 bytes give 16 / 3 = 5, where dividing first would
    // give 4.
    switch (parameter.dataType()) {
    case fdt::fdt_ascii: return parameter.byteLength();
    case fdt::fdt_packedAscii: return parameter.byteLength() * 4 / 3;
    default: return 0;
    }
}

} // namespace

void UserInterface::Visualization_PrepareSingleData(std::shared_ptr<ControlWrapper>& wrapper, const std::string& name) {
    const auto failure = com::trap([&] {
        const auto box = wrapper->TextBox();
        const auto parameter =
            m_objAccessInformation ? controls::FindParameterByName(name, *m_objAccessInformation->Parameter()) : nullptr;
        // Without access information the name counts as unknown too. The box is then marked
        // invalid and locked, which also keeps EnableScreenControls from enabling it later.
        if (!parameter) {
            if (box) {
                SetTextBoxInvalid(*box);
                box->setLocked(true);
            }
            return;
        }
        // A parameter that is not persistent can be edited only with a device online; without one
        // the data set would not keep the input.
        const bool editable = parameter->writeAccess() && (parameter->persistent() || m_bOnlineAvailable);
        if (wrapper->ControlType() == ScreenPlayer::aSliderControl || !box)
            return;
        if (!editable) {
            // The lock set here lasts: EnableScreenControls passes over locked boxes, so the end
            // of an access does not open this one for typing.
            SetTextBoxReadOnly(*box);
            box->setLocked(true);
            box->setBackColor(ui::kColorButtonFace);
            box->setForeColor(ui::kColorWindowText);
            return;
        }
        // A longer text would be cut on its way to the device.
        if (const int32_t characters = textCharacters(*parameter); characters > 0)
            box->setMaxLength(characters);
        if (parameter->tableCode() != 0) {
            const auto table = m_objTableServer->GetTable(parameter->tableCode());
            // A missing or empty table leaves a plain text box, where a list without entries would
            // offer nothing to choose.
            if (table && table->Count() > 0) {
                std::vector<std::string> texts;
                texts.reserve(static_cast<size_t>(table->Count()));
                for (long i = 1; i <= table->Count(); ++i)
                    texts.push_back(table->Item(i)->Text());
                wrapper->PrepareTextBoxWithComboBox(texts, 1);
            }
        }
        if (parameter->dataType() == fdt::fdt_date)
            wrapper->PrepareTextBoxWithMonthView();
    });
    if (failure)
        ShowErrorMessage(PageText(kPrepareFailedText) + ": " + failure->description() + ": " + name, false);
}

// Fills the fields from the data set without touching the device. The outcome of the outer trap is
// not used, so an error leaves the remaining fields unfilled and shows no message.
void UserInterface::ShowStoredValues() {
    ShowInfoMessage(kStoredValuesText, true);
    com::trap([&] {
        // The value fields by the parameter they show, in the screen's order.
        const auto fields = valueFields();
        const auto& parameters = m_objAccessInformation->Parameter();
        for (long i = 1; i <= parameters->Count(); ++i) {
            const auto& parameter = *parameters->Item(i);
            const auto bound = fields.find(parameter.name());
            if (bound == fields.end())
                continue;
            const std::string stored = storedText(parameter);
            for (const auto& field : bound->second) {
                // A slider opens at the stored value, or holds none when it cannot show it.
                if (field->ControlType() == ScreenPlayer::aSliderControl) {
                    const auto number = m_objParameterManager->GetParameterValue(parameter.name()).number();
                    // Trapped for each slider, so that one which cannot take its value does not
                    // stop the filling of the other fields.
                    com::trap([&] { field->StoreNewValue(number ? com::Variant(*number) : com::Variant(stored)); });
                    continue;
                }
                if (!field->TextBox())
                    continue;
                const std::string& value = stored;
                field->TextBox()->setText(value);
            }
        }
    });
}

// What a field shows of the data set's value: its placeholder, or its text or code-table text.
std::string UserInterface::storedText(const ZEBPDAccessInformation::CXML_Parameter& parameter) {
    // ShowStoredValues displays this text and takeHeldValue compares a field with it to detect an
    // unchanged value. Both must keep using the same form, or untouched fields would be parsed as
    // typed input.
    return m_objParameterManager->GetParameterValue(parameter.name()).text([&](const com::Variant& value) {
        if (parameter.tableCode() == 0)
            return com::CStr(value);
        return PandevDtm::CodeTableText(*m_objTableServer, parameter.tableCode(), value);
    });
}

// Device buttons also need a device online. Text boxes locked during preparation are passed over,
// and sliders are not switched here at all.
void UserInterface::EnableScreenControls(bool enabled) {
    const auto& wrappers = Visualization->Wrappers();
    for (long i = 1; i <= wrappers->Count(); ++i) {
        const auto& wrapper = wrappers->Item(i);
        // A trap for each control, so that one failing control does not leave the rest in the
        // wrong state.
        com::trap([&] {
            if (wrapper->ControlType() == ScreenPlayer::aButtonControl && wrapper->CommandButton())
                wrapper->CommandButton()->setEnabled(enabled && m_bOnlineAvailable);
            else if (wrapper->ControlType() == ScreenPlayer::aTextBoxControl && wrapper->TextBox() &&
                     !wrapper->TextBox()->locked())
                wrapper->TextBox()->setEnabled(enabled);
        });
    }
    auto& bar = *buttonBar();
    com::trap([&] {
        if (enabled) {
            bar.EnableRead();
            bar.EnableWrite();
            bar.EnableOK();
            bar.EnableApply();
        } else {
            bar.DisableRead();
            bar.DisableWrite();
            bar.DisableOK();
            bar.DisableApply();
        }
    });
    // Does not depend on the enabled argument: the box stays usable during an access, so that the
    // user can end cyclic reading, which keeps the screen busy.
    com::trap([&] { checkCyclical->setEnabled(m_bOnlineAvailable && !m_bDataSetIsLocked && !viewingScreen()); });
}

// Must be matched by a LeaveBusy, which FinishAccess calls once the access has ended, or directly
// by the caller when the access did not start.
void UserInterface::EnterBusy() {
    m_bBusy = true;
    EnableScreenControls(false);
    buttonBar()->Busy(true);
}

void UserInterface::LeaveBusy() {
    if (viewingScreen() || m_bDataSetIsLocked) {
        EnableScreenControls(false);
        // The call above has disabled Read along with the writing buttons. A viewing screen or a
        // locked data set forbids changes but not reading, so Read is given back.
        buttonBar()->EnableRead();
    } else {
        EnableScreenControls(true);
    }
    buttonBar()->Busy(false);
    m_bBusy = false;
}

float UserInterface::ScrollBarHeightTwips() const {
    // Twips depend on the screen's resolution: at 15 twips per pixel, a bar of 10 pixels would be
    // 150 twips high.
    return static_cast<float>(ui::Screen::TwipsPerPixelY() * kScrollBarPixels);
}

} // namespace PandevControls
