// AfterSetup: the post-install program. It reads no arguments and shows nothing; a failed step
// is written to the debugger output (stderr with PANDEV_DEBUG_OUTPUT set) and ends it with 1.
#include "AfterSetup/PostInstall.h"

#include "os/DiskFileSystemObject.h"

int main() {
    os::DiskFileSystemObject files;
    return AfterSetup::PostInstall(files).Run();
}
