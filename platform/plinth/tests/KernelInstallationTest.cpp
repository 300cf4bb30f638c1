// The framework's install step: the registry keys through which a DTM finds the framework's
// library, and beside it the framework's resource texts.
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"

#include "com/Strings.h"
#include "os/Paths.h"
#include "os/Registry.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr auto kMachine = os::Registry::Root::LocalMachine;

TEST(KernelInstallation, TheKeysLeadFromTheKernelsNameToItsLibraryInTheProgramFolder) {
    os::Registry registry; // the test's own
    ASSERT_TRUE(plinth::installKernel(registry, os::programFolder()));
    ASSERT_TRUE(plinth::installKernel(registry, os::programFolder())) << "installing again rewrites the keys";

    const auto classId = registry.readString(kMachine, "SOFTWARE\\Classes\\PlinthDtm.PlinthDtmMain\\Clsid", "");
    ASSERT_EQ(classId, plinth::PlinthDtmMain::kClassId);
    const auto library =
        registry.readString(kMachine, "SOFTWARE\\Classes\\CLSID\\" + *classId + "\\InprocServer32", "");
    ASSERT_EQ(library, os::programFolder() + "\\PlinthDTM.dll");
    // The framework's texts lie in the folder that takes the library's place in that path.
    const std::string resources =
        com::Replace(*library, "plinthdtm.dll", "ZEBResourceServerData", 1, -1, com::CompareMode::Text);
    EXPECT_TRUE(std::filesystem::is_directory(os::nativePath(resources))) << resources;
}

TEST(KernelInstallation, ARegistryThatCannotBeWrittenFailsTheStep) {
    // A file where the registry's folder should be.
    os::Registry registry(testenv::folder().write("not-a-folder", "text"));
    EXPECT_FALSE(plinth::installKernel(registry, os::programFolder()));
}

} // namespace
