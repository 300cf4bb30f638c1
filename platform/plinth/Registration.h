#pragma once

#include <string_view>

namespace com {
class ClassRegistry;
}

namespace os {
class Registry;
}

namespace plinth {

// Registers the framework's creatable classes (kernel, resource server, user-message service,
// deferred-call queue, invoke-id generator, status evaluator, communication state and its
// records) under their ProgIDs.
void registerClasses(com::ClassRegistry& registry);

// The file of the framework library, in the program folder.
inline constexpr std::string_view kKernelLibraryFile = "PlinthDTM.dll";

// The install step of the framework: below HKEY_LOCAL_MACHINE it writes the default values
// through which a DTM finds the framework's library, and with it the framework's resource
// texts: "SOFTWARE\Classes\PlinthDtm.PlinthDtmMain\Clsid" = the kernel's class id, and
// "SOFTWARE\Classes\CLSID\<class id>\InprocServer32" = the program folder & "\PlinthDTM.dll".
// False when the registry could not be written.
bool installKernel(os::Registry& registry, std::string_view programFolder);

} // namespace plinth
