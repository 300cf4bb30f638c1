// The message pane: time-stamped lines, information black and errors red, a repeated message
// refreshing its line, and the device conditions that stand until the core no longer lists them.
#include "PandevControls/UserInterface/UserInterface.h"

#include "core/parameters/ParameterManager.h"
#include "ui/ButtonControl.h"
#include "ui/RichTextBox.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/Clock.h"
#include "os/MessageLoop.h"

#include <cmath>
#include <cstdio>

namespace PandevControls {

namespace {

// The box counts characters, not bytes.
int32_t characterCount(std::string_view text) {
    int32_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool contains(std::string_view text, std::string_view marker) {
    return !marker.empty() && text.find(marker) != std::string_view::npos;
}

// Every occurrence of the message taken out of the list, which is trimmed after each removal.
std::string withoutMessage(std::string list, std::string_view message) {
    if (message.empty())
        return list;
    for (auto at = list.find(message); at != std::string::npos; at = list.find(message)) {
        list.erase(at, message.size());
        list = com::Trim(list);
    }
    return com::Trim(list);
}

// The standing message an ended one ends. The core tells a condition gone as its end word, then
// the condition marked "(-)" with the end word: its standing message is marked "(+)" and carries
// the standing word; one the pane ended itself carries only the end word in its place.
std::string standingOfEnded(const std::string& text, const std::string& standing, const std::string& ended) {
    std::string message = com::Trim(text);
    if (message.starts_with(ended))
        message = com::Trim(message.substr(ended.size()));
    return com::Replace(com::Replace(message, "(-)", "(+)"), ended, standing);
}

// The status text of an entry the core lists, from its mark on: the time stamp before it is as
// long as the locale's date and time formats make it.
std::string statusTextOf(const std::string& entry) {
    const auto mark = entry.find("(+)");
    return com::Trim(mark == std::string::npos ? entry : entry.substr(mark));
}

} // namespace

std::string UserInterface::PageText(int16_t id) const { return text(id); }

void UserInterface::ShowInfoMessage(const std::string& text, bool toStatusLine) {
    showMessage(text, toStatusLine, kInfoColor, false);
}

void UserInterface::ShowErrorMessage(const std::string& text, bool toStatusLine) {
    com::trap([&] { showMessage(text, toStatusLine, kErrorColor, true); });
}

void UserInterface::showMessage(const std::string& text, bool toStatusLine, int32_t colour, bool always) {
    const std::string standing = PageText(kStandingMarkText);
    if (contains(text, standing)) {
        // A standing condition is announced once.
        if (m_sStandingMessages.find(text) != std::string::npos)
            return;
        m_sStandingMessages = com::Trim(m_sStandingMessages + text);
    }
    if (toStatusLine && buttonBar())
        buttonBar()->StatusText(text);
    if (always || !text.empty())
        AppendMessageLine(text, colour);
}

std::string UserInterface::timeStamp() const {
    const auto parts = os::MessageLoop::current().clock()->wallDate().parts();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d/%02d:%02d:%02d", parts.month, parts.day, parts.year, parts.hour,
                  parts.minute, static_cast<int>(std::floor(parts.second)));
    return stamp;
}

void UserInterface::AppendMessageLine(const std::string& text, int32_t colour) {
    auto& pane = *txtMessages;
    com::resumeNext([&] {
        if (characterCount(pane.text()) <= kMostPaneCharacters)
            return;
        pane.setText("");
        ReloadStatusMessages();
        m_sPreviousLine.clear();
    });
    const std::string standing = PageText(kStandingMarkText);
    const std::string ended = PageText(kEndedMarkText);
    if (contains(text, ended)) {
        com::resumeNext([&] {
            m_sStandingMessages = withoutMessage(m_sStandingMessages, standingOfEnded(text, standing, ended));
        });
    } else {
        std::string remaining = m_sStandingMessages;
        com::resumeNext([&] {
            if (!m_objParameterManager)
                return;
            for (const auto& line : m_objParameterManager->LastStatusInformation())
                remaining = withoutMessage(remaining, statusTextOf(line));
        });
        const auto marker = contains(remaining, standing) ? remaining.find(standing) : std::string::npos;
        if (marker != std::string::npos) {
            // The core no longer lists the first standing message: it ended without being told.
            const std::string first = com::Trim(remaining.substr(0, marker + standing.size() + 1));
            AppendMessageLine(com::Replace(first, standing, ended), kInfoColor);
        }
    }
    const std::string line = timeStamp() + " " + text + "\r\n";
    const int32_t lineLength = characterCount(line);
    com::resumeNext([&] {
        const int32_t end = characterCount(pane.text());
        pane.setSelStart(end);
        if (text != m_sPreviousText) {
            pane.setSelText(line);
            pane.setSelStart(end);
            pane.setSelLength(lineLength);
            pane.setSelColor(colour);
        } else {
            // The same message again refreshes the stamp of its line, which keeps its colour.
            const int32_t previousLength = characterCount(m_sPreviousLine);
            if (end >= previousLength && previousLength > 0) {
                pane.setSelStart(end - previousLength);
                pane.setSelLength(previousLength);
                pane.setSelText(line);
            }
        }
        pane.setSelStart(characterCount(pane.text()));
    });
    m_sPreviousText = text;
    m_sPreviousLine = line;
}

void UserInterface::ReloadStatusMessages() {
    m_sStandingMessages.clear();
    if (!m_objParameterManager)
        return;
    auto& pane = *txtMessages;
    for (const auto& line : m_objParameterManager->LastStatusInformation()) {
        pane.setSelStart(characterCount(pane.text()));
        pane.setSelText(line + "\r\n");
        m_sStandingMessages = com::Trim(m_sStandingMessages + " " + statusTextOf(line));
    }
}

} // namespace PandevControls
