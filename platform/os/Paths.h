#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// Turns a path text as the system composes it ("\" separators, "..", any letter case) into a
// native path: "\" becomes "/", "." and ".." are resolved by text, and each component that
// exists is matched without regard to case, so "<program folder>\..\xml\X.xml" finds
// "<build>/XML/x.xml". A drive prefix ("C:") stands for the root. Components that do not
// exist are kept as written.
std::filesystem::path nativePath(std::string_view text);

// PANDEV_PROGRAM_FOLDER when set and not empty, else the running executable's folder; no
// trailing separator.
std::string programFolder();

// True for an absolute path text: a leading "/" or "\", or a drive prefix ("C:").
bool hasDrive(std::string_view text);

} // namespace os
