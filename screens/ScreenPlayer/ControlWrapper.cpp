/*
 * Turns the wrapper's weak links to its screen and relay into strong ones for the length of a use,
 * and lists the names of the extra controls it has made. Other methods go through screen() and
 * relay() instead of the weak members, so a missing owner ends in a raised error and not in a null
 * pointer.
 */
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/Visualization.h"

#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"

namespace ScreenPlayer {

ControlWrapper::ControlWrapper() = default;

ControlWrapper::~ControlWrapper() = default;

// The returned pointer keeps the screen alive for as long as the caller holds it.
std::shared_ptr<Visualization> ControlWrapper::screen() const {
    auto screen = m_objVisualization.lock();
    if (!screen)
        com::raise(com::err::ObjectNotSet, "ControlWrapper", "The wrapper's screen is gone");
    return screen;
}

// Raises both when the relay is gone and when none was ever set.
std::shared_ptr<ControlHandler> ControlWrapper::relay() const {
    auto relay = m_objCallBack.lock();
    if (!relay)
        com::raise(com::err::ObjectNotSet, "ControlWrapper", "The wrapper has no event relay");
    return relay;
}

std::vector<std::string> ControlWrapper::partNames() const {
    std::vector<std::string> names;
    // The label counts as an extra part only for a parameter. Parts that are null, such as border
    // boxes not in use, are skipped.
    for (const std::shared_ptr<ui::Control>& part :
         {std::static_pointer_cast<ui::Control>(m_eControlType == aTextBoxControl ? m_Label : nullptr),
          std::static_pointer_cast<ui::Control>(m_Comment), std::static_pointer_cast<ui::Control>(m_TempPictureBox),
          std::static_pointer_cast<ui::Control>(m_ComboBox), std::static_pointer_cast<ui::Control>(m_MonthView),
          std::static_pointer_cast<ui::Control>(m_TempTextBox), std::static_pointer_cast<ui::Control>(m_TempSliderBox),
          std::static_pointer_cast<ui::Control>(m_TempFrameBox)})
        if (part && !part->name().empty())
            names.push_back(part->name());
    return names;
}

} // namespace ScreenPlayer
