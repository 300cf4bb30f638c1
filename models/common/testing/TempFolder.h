#pragma once

#include "os/testing/TempFolder.h"

namespace models::test {

using TempFolder = os::testing::TempFolder;

}  // namespace models::test
