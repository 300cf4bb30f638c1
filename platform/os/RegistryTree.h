#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
enum class RegistryKind { String, ExpandString, DWord };

struct RegistryValue {
    RegistryKind kind = RegistryKind::String;
    std::string text;    // String and ExpandString
    uint32_t number = 0; // DWord

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// The key tree of the registry stand-in and its text form. Key and value names keep the case
// they were created with and are found without regard to case.
//
// Text form, one item a line: a header line, then each key as "[ROOT\Sub\Key]" followed by its
// values as "name"=sz:"text", "name"=expand_sz:"text" or "name"=dword:258. Names and texts
// escape "%", '"' and control characters as %XX, so every line stays one line. A key with no
// values is written only when no line of a key below it names it already: reading that line
// makes it on the way.
//
// A key lies at most kMostDepth levels below its root, and a tree holds at most kMostKeys keys
// besides its roots; a key line beyond either is set aside as an unreadable one, and a change
// beyond either is refused. Deep trees are read, written and freed without recursion.
class RegistryTree {
public:
    // As deep as the platform the registry stands in for lets a key lie.
    static constexpr std::size_t kMostDepth = 512;
    // Far above the keys the system and its setups write (tens), and small enough that the file,
    // read anew at every call, stays cheap: a full one costs a run a fraction of a second.
    static constexpr std::size_t kMostKeys = 10'000;

    struct Key {
        std::string name;
        std::map<std::string, std::unique_ptr<Key>> children;                // by folded name
        std::map<std::string, std::pair<std::string, RegistryValue>> values; // folded -> name, value

        Key() = default;
        Key(Key&&) = default;
        Key& operator=(Key&&) = default;
        // Frees the keys below from a list, level by level, so no depth of keys reaches the stack.
        ~Key();
    };

    RegistryTree();

    // Reads what it can; lines it cannot read are skipped, and their numbers (from 1) listed.
    static RegistryTree parse(std::string_view text, std::vector<size_t>* badLines = nullptr);
    std::string render() const;

    // The levels of a key path below its root (empty parts are ignored).
    static std::size_t depthOf(std::string_view path);
    // The keys of the tree besides its roots.
    std::size_t keyCount() const { return m_keys; }

    // The key at the path below a root ("SOFTWARE\Classes"; empty parts are ignored), or null.
    const Key* find(RegistryRoot root, std::string_view path) const;
    Key* find(RegistryRoot root, std::string_view path);
    // The key at the path, created with every missing parent; null, with nothing made, when the
    // path is deeper than kMostDepth or its new keys would pass kMostKeys.
    Key* ensure(RegistryRoot root, std::string_view path);
    // Removes the key and everything below it; the roots themselves stay.
    bool remove(RegistryRoot root, std::string_view path);

    static std::string_view rootName(RegistryRoot root);
    static std::optional<RegistryRoot> rootFromName(std::string_view name);

private:
    Key& rootKey(RegistryRoot root);
    const Key& rootKey(RegistryRoot root) const;

    Key m_roots[4];
    std::size_t m_keys = 0;
};

} // namespace os
