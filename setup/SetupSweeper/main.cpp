// SetupSweeper: the post-uninstall program. It reads no arguments; its message boxes are printed
// to stderr, a failed deletion goes to the debugger output (stderr with PANDEV_DEBUG_OUTPUT set).
#include "SetupSweeper/PostUninstall.h"

#include "os/DiskFileSystemObject.h"
#include "ui/ConsoleMessageBox.h"

#include <memory>

int main() {
    const auto boxes = std::make_shared<ui::ConsoleMessageBox>();
    ui::MessageBox::setSink(boxes);
    os::DiskFileSystemObject files;
    return SetupSweeper::PostUninstall(files).Run();
}
