#include "core/hart/MethodEntry.h"

#include "core/dtm/MemoryCount.h"

#include "com/Dispatchable.h"
#include "com/Error.h"

#include <vector>

namespace PandevDtm {

namespace {
constexpr std::string_view kClassName = "MethodEntry";
}

MethodEntry::MethodEntry() { MemoryCountInitialized(kClassName); }

MethodEntry::~MethodEntry() {
    m_objectToCall.reset();
    MemoryCountTerminated(kClassName);
}

com::Variant MethodEntry::Run() const {
    const auto object = m_objectToCall.lock();
    if (!object)
        com::raise(com::err::ObjectNotSet, std::string(kClassName), "The deferred step names no object");
    std::vector<com::Variant> arguments{m_arguments};
    return object->invoke(m_functionName, arguments);
}

} // namespace PandevDtm
