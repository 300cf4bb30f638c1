#pragma once

#include "core/dtm/Trace.h"

#include <string>
#include <string_view>

namespace PandevDtm::detail {

// "<class> --> <operation><step>", always written; a detail, when given, follows after a blank.
inline void traceStep(std::string_view className, std::string_view operation, std::string_view step,
                      std::string_view detail = {}) {
    std::string line;
    line.reserve(className.size() + 5 + operation.size() + step.size() + 1 + detail.size());
    line += className;
    line += " --> ";
    line += operation;
    line += step;
    if (!detail.empty()) {
        line += ' ';
        line += detail;
    }
    TraceAlways(line);
}

} // namespace PandevDtm::detail
