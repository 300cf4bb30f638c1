// The device's status texts as the online engine keeps them: the list of active texts, each
// marked when it appears and dropped when the device no longer reports it.
#include "core/parameters/ParameterManager.h"

#include "com/Strings.h"

#include <algorithm>

namespace PandevDtm {

void ParameterManager::UpdateStatusMessages(std::string& text, bool appeared, int16_t) {
    const auto held = std::find_if(m_vStatusMessages.begin(), m_vStatusMessages.end(), [&](const std::string& entry) {
        return com::InStr(entry, text, com::CompareMode::Text) > 0;
    });
    if (!appeared) {
        if (held != m_vStatusMessages.end())
            m_vStatusMessages.erase(held);
        return;
    }
    if (held == m_vStatusMessages.end())
        m_vStatusMessages.push_back("(+) " + text + " " + resourceText(1946));
    text = "(+) " + text;
}

void ParameterManager::NoteNotImplementedCommand(const std::vector<std::string>&, int16_t) {}

} // namespace PandevDtm
