#include "PandevControls/common/WriteEnds.h"

#include "core/hart/WriteAccount.h"
#include "core/parameters/ParameterManager.h"

#include "com/Event.h"
#include "com/Strings.h"

#include <vector>

namespace PandevControls {

namespace {

// One watch of a handed-on write. The events' handlers hold it; it holds their connections, and
// the manager only weakly, so nothing outlives the manager.
struct FailedWriteWatch {
    std::weak_ptr<PandevDtm::ParameterManager> manager;
    int32_t action = 0;
    std::string headline;
    // What the core said last while the write ran: the reason when it kept no account.
    std::string lastInformation;
    std::string lastDeviceStatus;
    std::vector<com::Connection> connections;

    void end(int32_t endedAction, bool result) {
        if (endedAction != action)
            return;
        // The handler that runs now goes once it has returned.
        const auto held = std::move(connections);
        const auto owner = manager.lock();
        if (result || !owner)
            return;
        // The core's own end of the write, where it tells one; else the page's words for it.
        using PandevDtm::WriteAccount;
        std::string text = lastInformation.starts_with(headline) ||
                                   lastInformation.starts_with(WriteAccount::kWrittenInPartText) ||
                                   lastInformation.starts_with(WriteAccount::kOutcomeUnknownText) ||
                                   lastInformation.starts_with(WriteAccount::kWholeUnknownText)
                               ? lastInformation
                               : std::string();
        if (text.empty())
            text = WriteEndText(owner->EndedWrite(action), headline);
        if (text.empty())
            text = !lastInformation.empty()  ? lastInformation
                   : lastDeviceStatus.empty() ? headline
                                              : headline + " " + lastDeviceStatus;
        owner->SendOnErrorMessage(text);
    }
};

} // namespace

std::string WriteEndText(const PandevDtm::WriteAccount* account, const std::string& notWrittenHeadline) {
    if (!account || account->succeeded())
        return {};
    const std::string unwritten = account->unwrittenText();
    if (unwritten.empty())
        return {};
    const auto written = account->written();
    const std::string headline = account->endHeadline(notWrittenHeadline);
    if (written.empty())
        return headline + " " + unwritten;
    return headline + " Written: " + com::Join(written, ", ") + ". " + unwritten;
}

void TellFrameOfFailedWrite(const std::shared_ptr<PandevDtm::ParameterManager>& manager, int32_t action,
                            std::string notWrittenHeadline) {
    if (!manager)
        return;
    auto watch = std::make_shared<FailedWriteWatch>();
    watch->manager = manager;
    watch->action = action;
    watch->headline = std::move(notWrittenHeadline);
    const auto ended = [watch](int32_t& endedAction, bool& result) { watch->end(endedAction, result); };
    watch->connections.push_back(manager->SequenceFinished.connect(ended));
    watch->connections.push_back(manager->UserDefinedCommandFinished.connect(ended));
    watch->connections.push_back(manager->InformationAvailable.connect([watch](std::string& info) {
        if (!info.empty())
            watch->lastInformation = info;
    }));
    watch->connections.push_back(manager->DeviceStatus.connect([watch](std::string& command, std::string& info) {
        if (!info.empty())
            watch->lastDeviceStatus = command.empty() ? info : "Command " + command + ": " + info;
    }));
}

} // namespace PandevControls
