#pragma once

#include <array>
#include <cstddef>
#include <streambuf>

namespace frame {

// The buffer of a program's standard output (std::cout) that keeps why the first write failed:
// the C library's stdout forgets it, and later calls overwrite errno long before the program
// asks. After a failure nothing more is written, and every write reports the failure. As the C
// library does, it writes each line at once to a terminal and fills its buffer otherwise.
//
// Install it for the run: StandardOutput output; output.install(); ... output.uninstall().
class StandardOutput : public std::streambuf {
public:
    explicit StandardOutput(int fd = 1);
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Makes it std::cout's buffer; uninstall writes what is left and puts the old one back.
    void install();
    void uninstall();

    // Writes what the buffer holds; false when that or an earlier write failed.
    bool flushed();
    // The errno of the first failed write; 0 while none failed.
    int error() const { return m_error; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool writeAll(const char* data, std::size_t size);

    int m_fd;
    bool m_lineByLine;
    int m_error = 0;
    std::streambuf* m_previous = nullptr;
    std::array<char, 4096> m_buffer{};
};

} // namespace frame
