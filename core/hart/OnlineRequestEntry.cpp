#include "core/hart/OnlineRequestEntry.h"

#include "core/dtm/MemoryCount.h"

namespace PandevDtm {

namespace {
constexpr std::string_view kOnlineRequestEntryClassName = "OnlineRequestEntry";
}

OnlineRequestEntry::OnlineRequestEntry() { MemoryCountInitialized(kOnlineRequestEntryClassName); }

OnlineRequestEntry::~OnlineRequestEntry() { MemoryCountTerminated(kOnlineRequestEntryClassName); }

} // namespace PandevDtm
