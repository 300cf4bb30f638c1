#pragma once

#include "os/RegistryTree.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The registry stand-in: a key tree of text and 32-bit values under the usual roots, kept in
// the file "registry.txt" of the folder that PANDEV_REGISTRY_DIR names (default: the user's
// config folder, "pandev" below it). Every call reads the file anew and every change writes it
// back whole (through a temporary file, so a reader never sees half a file). A change holds the
// lock of the folder's "registry.txt.lock" from its read to its write, so two writers (two
// programs, or two objects of one) each change the file as the other left it. Sub-keys are
// written with "\" ("SOFTWARE\Classes\CLSID"); names are found without regard to case; an empty
// value name is the key's default value.
//
// A missing key or value is "not found", never an error. A damaged file is read as far as it
// can be; before it is replaced by a change, the damaged original is kept as "registry.txt.bad"
// (then ".bad.2", ".bad.3" ...: no copy replaces an earlier one), and the repair is reported on
// the debugger output and in the event log, naming the file, the lines set aside and the copy.
class Registry {
public:
    using Root = RegistryRoot;
    using Kind = RegistryKind;
    using Value = RegistryValue;

    // The folder as the environment names it now.
    Registry();
    explicit Registry(std::filesystem::path folder);

    // XDG_CONFIG_HOME counts only as an absolute path.
    // Never a folder others share: without PANDEV_REGISTRY_DIR, XDG_CONFIG_HOME and HOME, the
    // home folder the user database gives, when it is the user's own; else empty, and the
    // registry then reads nothing and takes no change (kNoFolder says so on the debugger output).
    static std::filesystem::path defaultFolder();
    static constexpr std::string_view kNoFolder =
        "The registry has no folder: set PANDEV_REGISTRY_DIR (or XDG_CONFIG_HOME or HOME) to a folder of your own.";
    std::filesystem::path file() const;

    // False when the file exists but cannot be read: no key can then be opened.
    bool readable() const;
    bool keyExists(Root root, std::string_view subKey) const;
    std::optional<Value> value(Root root, std::string_view subKey, std::string_view name) const;
    // A String or ExpandString value's text; nothing for a missing or numeric value.
    std::optional<std::string> readString(Root root, std::string_view subKey, std::string_view name) const;
    // A DWord value; nothing for a missing or text value.
    std::optional<uint32_t> readDWord(Root root, std::string_view subKey, std::string_view name) const;
    // Names of the direct sub-keys and of the values, ordered without regard to case; empty when
    // the key is missing.
    std::vector<std::string> subKeys(Root root, std::string_view subKey) const;
    std::vector<std::string> valueNames(Root root, std::string_view subKey) const;

    // Why the last call that failed did, naming the file and the cause; empty before any failure.
    // Callers say it where their users look (the registry itself writes nothing about it).
    const std::string& failure() const { return failure_; }

    // Changes create missing keys on the way; false when the file could not be read or written.
    bool createKey(Root root, std::string_view subKey);
    // expandable: stored as ExpandString (a text that names environment variables).
    bool writeString(Root root, std::string_view subKey, std::string_view name, std::string_view text,
                     bool expandable = false);
    bool writeDWord(Root root, std::string_view subKey, std::string_view name, uint32_t number);
    // False when there was nothing to delete (or the file could not be written).
    bool deleteValue(Root root, std::string_view subKey, std::string_view name);
    // Deletes the key with everything below it; a root cannot be deleted.
    bool deleteKey(Root root, std::string_view subKey);

private:
    struct Loaded {
        RegistryTree tree;
        bool readable = true; // false: the file exists but could not be read
        std::string text;     // as read, kept for a damaged file's copy
        std::vector<size_t> badLines;
    };
    // What a change did to the tree.
    // Refused: the tree may not take it (failure_ says why).
    enum class Edit { Changed, NothingToDo, NothingFound, Refused };

    Loaded load() const;
    bool change(const std::function<Edit(RegistryTree&)>& edit);
    bool save(const Loaded& loaded);
    // Writes the damaged file's copy and names it in copy (left empty when none was written).
    bool setAside(const Loaded& loaded, std::filesystem::path& copy);
    bool failed(std::string what) const;
    // Says why the tree did not take a key (too deep, or one key too many).
    Edit refusedKey(const RegistryTree& tree, std::string_view subKey) const;

    std::filesystem::path folder_;
    mutable std::string failure_;
};

} // namespace os
