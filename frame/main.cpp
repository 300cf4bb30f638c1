#include "os/Paths.h"

#include <iostream>

// Until the frame gets its real job it reports its version and where it runs from.
int main() {
    std::cout << "pandev-frame 5.2.1.0\n" << "program folder: " << os::programFolder() << "\n";
    return 0;
}
