#pragma once

#include <string>
#include <string_view>

namespace PandevDtm {

// Whether the machine's operating system is 64-bit. A successful answer is kept for the rest of
// the thread's life; when the machine cannot be asked the answer is False and asked again next time.
bool Is64BitOS();

// Whether a processor architecture name (as the system reports it) means a 64-bit system:
// any name but an empty one, "x86" or "ARM" (exact).
bool IsProcessorArchitecture64Bit(std::string_view architecture);

// The processor architecture of the machine in the system's naming ("AMD64", "ARM64", "x86", ...);
// empty when the machine cannot be asked.
std::string ProcessorArchitecture();

// The operating system's name and release, as the machine reports them.
std::string OSName();

} // namespace PandevDtm
