#pragma once

#include "os/testing/TempFolder.h"

namespace os::test {

using TempFolder = os::testing::TempFolder;

} // namespace os::test
