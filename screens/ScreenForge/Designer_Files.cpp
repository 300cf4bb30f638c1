// Designer: the file bar's events and the save question.
#include "ScreenForge/Designer.h"

#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"

#include "com/Error.h"

namespace ScreenForge {

namespace {

// The question's button set and its answers: yes saves, cancel keeps the design unsaved.
constexpr long kQuestionButtons = 4;
constexpr long kYes = 6;
constexpr long kCancel = 5;

} // namespace

// Loading, importing and saving a design are not built here: the file bar's events leave the
// design as it is.
void Designer::LoadSaveControl_LoadButtonClick(std::string&, std::string&) {}
void Designer::LoadSaveControl_ImportButtonClick(std::string&, std::string&) {}
void Designer::LoadSaveControl_SaveButtonClick(std::string&) {}
void Designer::LoadSaveControl_SaveAsButtonClick(std::string&) {}
void Designer::LoadSaveControl_MfrIdChanged(int16_t&) {}
void Designer::LoadSaveControl_DeviceTypeChanged(int16_t&) {}
void Designer::LoadSaveControl_MFRAndDeviceTypeChanged(int16_t&, int16_t&) {}
void Designer::SaveDesignToCurrentFile() {}

bool Designer::AskToSave() {
    if (!m_bModified)
        return true;
    const auto messages = com::required(m_objUserMessageService, "Designer", "The page has no user-message service");
    const long answer = messages->Question(text(kSaveQuestionText), "", kQuestionButtons);
    if (answer == kYes) {
        SaveDesignToCurrentFile();
        m_bModified = false;
        return true;
    }
    return answer != kCancel;
}

} // namespace ScreenForge
