/*
 * Collects characters in a fixed array and passes them to one file descriptor with write. Text
 * that fits is copied in by xsputn, a full buffer goes through overflow, and both reach writeAll,
 * which stores the first error and refuses output from then on. install and uninstall swap the
 * buffer under std::cout, and the destructor undoes a swap still in place.
 */
#include "frame/program/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace frame {

StandardOutput::StandardOutput(int fd) : m_fd(fd), m_lineByLine(::isatty(fd) == 1) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

StandardOutput::~StandardOutput() { uninstall(); }

void StandardOutput::install() {
    // A second install would otherwise save this object as the previous buffer, and uninstall
    // would leave std::cout on it.
    if (!m_previous)
        m_previous = std::cout.rdbuf(this);
}

void StandardOutput::uninstall() {
    if (!m_previous)
        return;
    flushed();
    std::cout.rdbuf(m_previous);
    m_previous = nullptr;
}

bool StandardOutput::flushed() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    // Emptied before the write, so text whose write fails is dropped and not offered again.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return writeAll(m_buffer.data(), size);
}

StandardOutput::int_type StandardOutput::overflow(int_type ch) {
    if (!flushed())
        return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    if (m_lineByLine && traits_type::to_char_type(ch) == '\n' && !flushed())
        return traits_type::eof();
    return ch;
}

std::streamsize StandardOutput::xsputn(const char* data, std::streamsize count) {
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (count <= room) {
        traits_type::copy(pptr(), data, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        // A newline anywhere sends the whole buffer, including the start of a line after it.
        if (m_lineByLine && traits_type::find(data, static_cast<std::size_t>(count), '\n') && !flushed())
            return 0;
        return count;
    }
    // Too much for the buffer: what it holds goes first, then the text itself.
    if (!flushed() || !writeAll(data, static_cast<std::size_t>(count)))
        return 0;
    return count;
}

int StandardOutput::sync() { return flushed() ? 0 : -1; }

bool StandardOutput::writeAll(const char* data, std::size_t size) {
    if (m_error != 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A return of 0 sets no errno, so EIO keeps m_error nonzero.
            m_error = written < 0 ? errno : EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace frame
