#pragma once

#include "os/testing/TempFolder.h"

namespace xml::test {

using TempFolder = os::testing::TempFolder;

} // namespace xml::test
