// Upraise: the folder-rights program an installation starts. It reads no arguments and reports
// only to the debugger output (stderr with PANDEV_DEBUG_OUTPUT set).
#include "Upraise/UpraiseUtility.h"

#include "os/DiskFileSystemObject.h"
#include "os/SystemElevatedRunner.h"

int main() {
    os::DiskFileSystemObject files;
    os::SystemElevatedRunner runner;
    return Upraise::UpraiseUtility(files, runner).Run();
}
