#pragma once

#include "core/dtm/Trace.h"

#include <string_view>

namespace PandevDtm::detail {

// "<class> --> <operation><step>", always written; a detail, when given, follows after a blank.
inline void traceStep(std::string_view className, std::string_view operation, std::string_view step,
                      std::string_view detail = {}) {
    if (detail.empty()) {
        TraceAlways({className, " --> ", operation, step});
    } else {
        TraceAlways({className, " --> ", operation, step, " ", detail});
    }
}

} // namespace PandevDtm::detail
