#include "core/hart/MethodEntry.h"

#include "core/dtm/MemoryCount.h"

#include "com/Dispatchable.h"
#include "com/Error.h"

#include <vector>

namespace PandevDtm {

namespace {
constexpr std::string_view kMethodEntryClassName = "MethodEntry";
}

MethodEntry::MethodEntry() { MemoryCountInitialized(kMethodEntryClassName); }

MethodEntry::~MethodEntry() {
    m_objectToCall.reset();
    MemoryCountTerminated(kMethodEntryClassName);
}

com::Variant MethodEntry::Run() const {
    const auto object = m_objectToCall.lock();
    if (!object)
        com::raise(com::err::ObjectNotSet, std::string(kMethodEntryClassName), "The deferred step names no object");
    std::vector<com::Variant> arguments{m_arguments};
    return object->invoke(m_functionName, arguments);
}

} // namespace PandevDtm
