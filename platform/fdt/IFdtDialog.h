#pragma once
// A message shown by the frame on behalf of a DTM; the user's answer comes back as text.

#include <string>

namespace fdt {

class IFdtDialog {
public:
    virtual ~IFdtDialog() = default;

    virtual std::string UserDialog(const std::string& systemTag, const std::string& userMessage) = 0;
};

} // namespace fdt
