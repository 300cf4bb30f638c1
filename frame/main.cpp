#include <filesystem>
#include <iostream>

// Until the frame gets its real job it reports its version and where it runs from.
int main(int, char** argv) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    auto folder = ec ? std::filesystem::path(argv[0]).parent_path() : exe.parent_path();
    std::cout << "pandev-frame 5.2.1.0\n" << "program folder: " << folder.string() << "\n";
    return 0;
}
