#pragma once

// What an editor's unedited load and save must keep: the shipped definition files of a kind and
// the test fixtures of its model, and a comparison of two documents by their elements and
// attributes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plinth::testing {

// The shipped files of the kind ("cmd", "dgn", "app": templates, examples and default
// definitions beside the programs), the valid schema samples of the model named, and the test
// fixtures of the kind (the stand-in frame's screen files).
std::vector<std::filesystem::path> filesOfKind(const std::string& kind, const std::string& model);

// Where the saved document first differs from the original, in element names, attributes
// (names and values) and their order; empty when they agree. The version a save raises (of the
// device type's version information, or the root's fdt:version) is passed over, and so is every
// text between elements.
std::string firstDifference(const std::filesystem::path& original, const std::filesystem::path& saved);

// A file an editor's load must refuse, and how the message of the refusal begins.
struct RefusedFile {
    const char* what;
    std::string bytes;
    const char* cause;
};

// The files that give an editor no document: a document of another kind (otherKind, whole), the
// editor's own document (own) cut in half, binary bytes, plain text and an empty file.
std::vector<RefusedFile> filesGivingNoDocument(const std::string& otherKind, const std::string& own,
                                               const std::string& plainText);

// The text as a file written in UTF-16, little-endian with its byte order mark or big-endian
// without one, as another tool may store an editor's file.
std::string utf16File(std::string_view utf8, bool bigEndian);

// A file that exists and that this process may not read: one of its own in the folder, made
// unreadable, or, for a process that reads everything (root), a write-only attribute of the
// kernel; empty when there is none.
std::filesystem::path unreadableFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace plinth::testing
