#pragma once

#include "os/testing/TempFolder.h"

#include <string>
#include <string_view>

namespace models::test {

using TempFolder = os::testing::TempFolder;

// The text from the first "<root" on: what a generated document holds behind its declaration.
inline std::string fromRoot(const std::string& xml, std::string_view root)
{
    const auto at = xml.find("<" + std::string(root));
    return at == std::string::npos ? std::string() : xml.substr(at);
}

}  // namespace models::test
