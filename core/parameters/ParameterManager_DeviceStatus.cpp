// The device status: the frame's status read (command 48), the list of status texts the device
// currently reports, and the commands it answered as not implemented.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandGenerator.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/DeviceStatusDocument.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"

#include <algorithm>

namespace PandevDtm {

namespace {

// The marks of a status text that appeared and of one that has gone.
constexpr long kAppearedText = 1946;
constexpr long kGoneText = 1947;
// The framework's text of a command the device does not implement.
constexpr long kNotImplementedText = 1020;
constexpr std::string_view kAppearedMark = "(+)";
constexpr std::string_view kGoneMark = "(-)";
// The framework's resource texts lie beside its library, in a folder of this name.
constexpr std::string_view kFrameworkResources = "ZEBResourceServerData";
// Read additional device status.
constexpr int16_t kStatusCommand = 48;
// The status value of a read that no answer without response texts ended.
constexpr int32_t kStatusFailed = 3;
constexpr const char* kNotConnected = "Not connected";

} // namespace

// --- the frame's status read ---

std::string ParameterManager::GetDeviceStatus() {
    TraceAlways("Parametermanager --> GetDeviceStatus started");
    // One read at a time: a second call while the first one waits gets nothing.
    if (!m_sDeviceStatusInvokeId.empty())
        return {};
    m_iDeviceStatus = kStatusFailed;
    m_sDeviceStatusText.clear();
    m_sDeviceStatusInvokeId = newInvokeId();
    const auto failure = com::trap([&] {
        const std::string frame = CommandGenerator()->GenericCommandFrameDocument(
            kStatusCommand, "0", PandevCommand::fdt_only, false, 0, false, true, kDeviceStatusAction);
        SendGenericCommand(frame, EmptyVariablesDocument(), "");
        if (!waitForActionEnd(m_sDeviceStatusInvokeId))
            timeOut(m_sDeviceStatusInvokeId);
    });
    if (failure) {
        // A read that could not be sent must not keep every later read out.
        m_sDeviceStatusInvokeId.clear();
        TraceAlways("Parametermanager --> GetDeviceStatus FAILED " + failure->description());
        return {};
    }
    // A read that no answer ended (its connect refused, or the answer never came) reached nobody.
    if (m_sDeviceStatusText.empty())
        m_sDeviceStatusText = kNotConnected;
    std::string document = deviceStatusDocument();
    TraceAlways("Parametermanager --> GetDeviceStatus ended");
    return document;
}

std::string ParameterManager::deviceStatusDocument() const {
    auto document = std::make_shared<fdt::DeviceStatusDocument>();
    document->setStatusFlag(m_iDeviceStatus);
    auto entry = std::make_shared<fdt::EnumeratorEntry>();
    entry->setIndex(1);
    entry->setName(m_sDeviceStatusText);
    document->StatusInformation()->Add(std::move(entry));
    std::string text;
    return fdt::DeviceStatusConverter().Write(document, text) ? text : std::string();
}

// --- the status list ---

bool ParameterManager::isStatusEntryOf(std::string_view entry, std::string_view text, std::string_view endWord) {
    // An empty text has always counted as found in every entry.
    if (text.empty())
        return true;
    const std::string tail = " " + std::string(kAppearedMark) + " " + std::string(text) + " " + std::string(endWord);
    return entry.size() >= tail.size() && com::equalsNoCase(entry.substr(entry.size() - tail.size()), tail);
}

bool ParameterManager::statusListed(const std::string& text) const {
    const std::string endWord = resourceText(kAppearedText);
    return std::any_of(m_vStatusMessages.begin(), m_vStatusMessages.end(),
                       [&](const std::string& entry) { return isStatusEntryOf(entry, text, endWord); });
}

void ParameterManager::UpdateStatusMessages(std::string& text, bool appeared, int16_t commandNumber) {
    if (appeared) {
        if (statusListed(text))
            return;
        text = " " + std::string(kAppearedMark) + " " + text + " " + resourceText(kAppearedText);
        const std::string at = com::dateToString(com::Date::today()) + "/" + com::dateToString(com::Date::now().timePart());
        m_vStatusMessages.push_back(at + text);
        m_statusOwners[m_vStatusMessages.back()] = commandNumber;
        return;
    }
    // Only the entries of the text leave: a text the list does not hold costs no other entry.
    std::erase_if(m_vStatusMessages, [&](const std::string& entry) {
        if (entry.find(text) == std::string::npos)
            return false;
        m_statusOwners.erase(entry);
        return true;
    });
    text = com::Replace(text, kAppearedMark, kGoneMark);
    const std::string appearedWord = resourceText(kAppearedText);
    if (!appearedWord.empty())
        text = com::Replace(text, appearedWord, resourceText(kGoneText));
}

// --- commands the device does not implement ---

std::string ParameterManager::notImplementedText() const {
    std::string classId;
    if (!ReadRegistryValue(com::concat({"SOFTWARE\\Classes\\", plinth::PlinthDtmMain::kProgId, "\\Clsid"}), "", classId))
        return {};
    std::string library;
    ReadRegistryValue("SOFTWARE\\Classes\\CLSID\\" + classId + "\\InprocServer32", "", library);
    const std::string resources =
        com::Replace(library, plinth::kKernelLibraryFile, kFrameworkResources, 1, -1, com::CompareMode::Text);
    return m_objResourceServer ? m_objResourceServer->GetText(kNotImplementedText, resources) : std::string();
}

void ParameterManager::NoteNotImplementedCommand(const std::vector<std::string>& texts, int16_t commandNumber) {
    if (texts.empty())
        return;
    const std::string notImplemented = notImplementedText();
    const std::string key = std::to_string(commandNumber);
    for (const auto& text : texts) {
        // Found at the very start (an empty text always is) does not count.
        if (com::InStr(text + "  ", notImplemented, com::CompareMode::Text) <= 1)
            continue;
        if (!m_colNotImplementedCommands->Exists(key))
            m_colNotImplementedCommands->Add(commandNumber, key);
    }
}

} // namespace PandevDtm
