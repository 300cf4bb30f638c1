#include "core/hart/OnlineRequestEntry.h"

#include "core/dtm/MemoryCount.h"

namespace PandevDtm {

namespace {
constexpr std::string_view kClassName = "OnlineRequestEntry";
}

OnlineRequestEntry::OnlineRequestEntry() { MemoryCountInitialized(kClassName); }

OnlineRequestEntry::~OnlineRequestEntry() { MemoryCountTerminated(kClassName); }

} // namespace PandevDtm
