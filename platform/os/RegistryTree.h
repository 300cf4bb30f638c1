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
// escape "%", '"' and control characters as %XX, so every line stays one line.
class RegistryTree {
public:
    struct Key {
        std::string name;
        std::map<std::string, std::unique_ptr<Key>> children;                // by folded name
        std::map<std::string, std::pair<std::string, RegistryValue>> values; // folded -> name, value
    };

    RegistryTree();

    // Reads what it can; lines it cannot read are skipped, and their numbers (from 1) listed.
    static RegistryTree parse(std::string_view text, std::vector<size_t>* badLines = nullptr);
    std::string render() const;

    // The key at the path below a root ("SOFTWARE\Classes"; empty parts are ignored), or null.
    const Key* find(RegistryRoot root, std::string_view path) const;
    Key* find(RegistryRoot root, std::string_view path);
    // The key at the path, created with every missing parent.
    Key& ensure(RegistryRoot root, std::string_view path);
    // Removes the key and everything below it; the roots themselves stay.
    bool remove(RegistryRoot root, std::string_view path);

    static std::string_view rootName(RegistryRoot root);
    static std::optional<RegistryRoot> rootFromName(std::string_view name);

private:
    Key& rootKey(RegistryRoot root);
    const Key& rootKey(RegistryRoot root) const;

    Key m_roots[4];
};

} // namespace os
