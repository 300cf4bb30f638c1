#pragma once

#include "com/Object.h"

#include <string>

namespace plinth {

// Fresh ids for requests, connections and communication references: texts in the form of a
// class id ("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"), never the same twice in a process.
class InvokeIdGenerator : public com::Object {
public:
    static constexpr const char* kProgId = "PlinthDtm.InvokeIdGenerator";
    static constexpr const char* kClassId = "{C5E83B17-42A9-4D6E-8F1B-6A0D3E9C2B75}";

    std::string NewInvokeId();
};

} // namespace plinth
