// Standard output keeps the cause of its first failed write for the program's last word.
#include "frame/program/StandardOutput.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A short line and one longer than the buffer both arrive whole and in order.
TEST(StandardOutput, WhatTheProgramWritesReachesTheFile) {
    const auto file = testenv::folder().path() / "out.txt";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string longLine(10000, 'x');
    {
        frame::StandardOutput output(fd);
        output.install();
        std::cout << "first\n" << longLine << "\nlast\n";
        EXPECT_TRUE(output.flushed());
        EXPECT_EQ(output.error(), 0);
    }
    ::close(fd);
    EXPECT_EQ(contentOf(file), "first\n" + longLine + "\nlast\n");
}

// The cause of the first failure stays, whatever happens to errno afterwards.
TEST(StandardOutput, AFullDeviceIsNamedAsTheCause) {
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    {
        frame::StandardOutput output(fd);
        output.install();
        std::cout << std::string(10000, 'x') << '\n';
        errno = ENOENT;
        std::cout << "more\n";
        EXPECT_FALSE(output.flushed());
        EXPECT_EQ(output.error(), ENOSPC);
        EXPECT_FALSE(std::cout);
        output.uninstall();
    }
    std::cout.clear();
    ::close(fd);
}

} // namespace
