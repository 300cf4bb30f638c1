#pragma once
// A folder opened by walking its path from the root, one part at a time, each opened relative to
// the one before without following a link by its path: a part is taken only when no one but the
// user (or the system) can change it, that is, when the folder that holds it is the system's or
// the user's and no one else may write it, or, in a folder all may write that keeps its entries
// to their owners (the sticky bit, as /tmp), when the part is the system's or the user's. A link
// met on the way is followed only where it could not have been put by another user, and walked
// the same way. The last part must be the user's own, a folder no one else may write. Missing
// parts are made for the user alone (0700) when asked. What is then opened relative to the held
// folder reaches that folder, whatever its path is made to name after the check.
//
// A folder once held is held for the run: a later open of the same path by the same rule takes
// the folder the first walk found, with one look that it was not removed since (one removed is
// walked anew), so that the files of a folder cost no walk each.
//
// A folder on the way to a file the user writes (a project and the folders in it) is walked by a
// milder rule, the rule of a file's own link (os/FileReplacement.h) for every part: any folder
// is taken as it is found, opened without following a link, but a link is followed only where
// no one but the user (or the system) could have placed it; one another user may have placed is
// refused, never followed. The last part may be shared with others.

#include <filesystem>
#include <string>

namespace os {

class CheckedFolder {
public:
    enum class Refusal {
        None,
        SystemError,      // a part could not be opened or made: error() and part() say why and which
        OthersMayChange,  // part() lies in a folder others may change (by NoOthersLinks: part() is a link
                          // another user may have placed)
        NotUsersOwn,      // the last part is no folder of the user's own (a link, a file, another's,
                          // one others may write)
    };

    CheckedFolder() = default;
    ~CheckedFolder();
    CheckedFolder(CheckedFolder&& other) noexcept;
    CheckedFolder& operator=(CheckedFolder&& other) noexcept;
    CheckedFolder(const CheckedFolder&) = delete;
    CheckedFolder& operator=(const CheckedFolder&) = delete;

    enum class Rule {
        UsersOwn,      // every part safe from others, the last the user's own
        NoOthersLinks, // no link another user may have placed followed; made parts get `made`
    };

    // Walks the folder's path (made absolute from the working folder).
    static CheckedFolder open(const std::filesystem::path& folder, bool makeMissing, Rule rule = Rule::UsersOwn,
                              unsigned made = 0700);

    explicit operator bool() const { return m_fd >= 0; }
    // The held folder's descriptor; -1 when refused.
    int descriptor() const { return m_fd; }
    // The path as given, made absolute.
    const std::filesystem::path& path() const { return m_path; }
    // The folder is still there: not removed since the check.
    bool present() const;

    Refusal refusal() const { return m_refusal; }
    int error() const { return m_error; }
    const std::filesystem::path& part() const { return m_part; }

private:
    int m_fd = -1;
    std::filesystem::path m_path;
    Refusal m_refusal = Refusal::None;
    int m_error = 0;
    std::filesystem::path m_part;
};

} // namespace os
