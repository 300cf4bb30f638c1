#include "os/Registry.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/ChangeLock.h"
#include "os/Debugger.h"
#include "os/Environment.h"
#include "os/EventLog.h"
#include "os/FileReplacement.h"
#include "os/Files.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* kFileName = "registry.txt";
constexpr const char* kLockName = "registry.txt.lock";
constexpr const char* kSetAsideName = "registry.txt.bad";
constexpr std::string_view kRegistrySource = "Registry";
// The registry stands in for a store only its owner reads: every folder and file it makes is
// private from its first byte.
constexpr fs::perms kPrivateFolder = fs::perms::owner_all;
constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;
// The set-aside copies a folder may hold before a repair fails instead of making one more.
constexpr int kMostSetAside = 1000;

// The home folder the user database gives the user, when it is a folder the user owns.
fs::path ownHomeFolder() {
    const uid_t user = ::getuid();
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    struct stat status {};
    if (::lstat(found->pw_dir, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user)
        return {};
    return found->pw_dir;
}

// "line 3 ... was" or "lines 2, 4 ... were": the lines a repair set aside.
std::string setAsideLines(const std::vector<size_t>& numbers) {
    // A file of other content sets aside every line: the first few say where.
    constexpr size_t kMostListed = 20;
    std::string text = numbers.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < numbers.size() && i < kMostListed; ++i)
        text += (i ? ", " : "") + std::to_string(numbers[i]);
    if (numbers.size() > kMostListed)
        text += " and " + std::to_string(numbers.size() - kMostListed) + " more";
    return text + " could not be read and " + (numbers.size() == 1 ? "was" : "were") + " set aside";
}

} // namespace

Registry::Registry() : folder_(defaultFolder()) {}

Registry::Registry(fs::path folder) : folder_(std::move(folder)) {}

fs::path Registry::defaultFolder() {
    if (auto dir = getEnv("PANDEV_REGISTRY_DIR"); dir && !dir->empty())
        return *dir;
    // A relative XDG_CONFIG_HOME names no place of the user's: it would be another folder in
    // every folder the program is run from.
    if (auto config = getEnv("XDG_CONFIG_HOME"); config && !config->empty() && fs::path(*config).is_absolute())
        return fs::path(*config) / "pandev";
    if (auto home = getEnv("HOME"); home && !home->empty())
        return fs::path(*home) / ".config" / "pandev";
    // No shared folder stands in: another user could lay links or files there.
    const fs::path home = ownHomeFolder();
    return home.empty() ? fs::path() : home / ".config" / "pandev";
}

fs::path Registry::file() const {
    return folder_.empty() ? fs::path() : folder_ / kFileName;
}

bool Registry::failed(std::string what) const {
    failure_ = std::move(what);
    return false;
}

Registry::Loaded Registry::load() const {
    Loaded loaded;
    if (folder_.empty()) {
        Debugger::outputOnce(kNoFolder);
        failure_ = kNoFolder;
        loaded.readable = false;
        return loaded;
    }
    const fs::path path = file();
    // No file yet is an empty registry; anything else that keeps the file from being read
    // (a dangling link, a folder, no permission) makes the registry unreadable.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT)
        return loaded;
    if (const auto failure = com::trap([&] {
            requireReadable(path); // the cause of a file that cannot be read, a folder's included
            loaded.text = readFile(path);
        })) {
        failure_ = "Registry file not read: " + failure->description();
        loaded.readable = false;
        return loaded;
    }
    loaded.tree = RegistryTree::parse(loaded.text, &loaded.badLines);
    return loaded;
}

bool Registry::change(const std::function<Edit(RegistryTree&)>& edit) {
    if (folder_.empty()) {
        load();
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) {
        // No folder, no file: what the change would do to an empty tree decides whether to make one.
        RegistryTree empty;
        const Edit done = edit(empty);
        if (done != Edit::Changed)
            return done == Edit::NothingToDo;
        if (const auto failure = com::trap([&] { createFolderChain(folder_, kPrivateFolder); }))
            return failed("Registry folder not made: " + failure->description());
    }
    const fs::path lockFile = folder_ / kLockName;
    const ChangeLock lock(lockFile, static_cast<mode_t>(kPrivateFile));
    if (!lock.held())
        return failed("Registry not changed: its lock " + lockFile.string() + " could not be taken: " + lock.cause());
    // Read under the lock: the change applies to the file as the last writer left it.
    Loaded loaded = load();
    if (!loaded.readable)
        return false;
    switch (edit(loaded.tree)) {
    case Edit::NothingToDo: return true;
    case Edit::NothingFound: return false;
    case Edit::Refused: return false;
    case Edit::Changed: break;
    }
    return save(loaded);
}

bool Registry::save(const Loaded& loaded) {
    fs::path copy;
    if (!loaded.badLines.empty() && !setAside(loaded, copy))
        return false;
    if (const auto failure = replaceFile(file(), loaded.tree.render(), {.permissions = kPrivateFile})) {
        // No repair took place: the damaged file is still there, and its copy would only be a
        // second one.
        std::error_code ec;
        if (!copy.empty())
            fs::remove(copy, ec);
        return failed("Registry file not written: " + failure.message() + ": " + file().string());
    }
    // Told once it is true: the file is repaired and its damaged form kept.
    if (!copy.empty()) {
        const std::string report = "Registry file " + file().string() + " repaired: " +
                                   setAsideLines(loaded.badLines) + "; the damaged file is kept as " + copy.string();
        Debugger::output(report);
        EventLog::write(EventLog::Kind::Warning, kRegistrySource, report);
    }
    return true;
}

bool Registry::setAside(const Loaded& loaded, fs::path& copy) {
    // Each repair keeps its own copy: a later one never replaces what an earlier one set aside.
    std::error_code ec;
    for (int n = 1; n <= kMostSetAside && copy.empty(); ++n) {
        fs::path candidate = folder_ / (n == 1 ? std::string(kSetAsideName) : kSetAsideName + ("." + std::to_string(n)));
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            copy = std::move(candidate);
    }
    if (copy.empty())
        return failed("Registry file not repaired: " + std::to_string(kMostSetAside) +
                      " set-aside copies are in its folder already: " + folder_.string());
    // The copy may hold what the file held: it is as private as the file.
    if (const auto failure = replaceFile(copy, loaded.text, {.permissions = kPrivateFile})) {
        const fs::path failedCopy = std::exchange(copy, fs::path());
        return failed("Registry file not repaired: its copy could not be written: " + failure.message() + ": " +
                      failedCopy.string());
    }
    return true;
}

Registry::Edit Registry::refusedKey(const RegistryTree& tree, std::string_view subKey) const {
    if (RegistryTree::depthOf(subKey) > RegistryTree::kMostDepth)
        failed("Registry not changed: the key " + std::string(subKey.substr(0, 80)) + "... is more than " +
               std::to_string(RegistryTree::kMostDepth) + " levels deep, the most a key may be");
    else
        failed("Registry not changed: it holds " + std::to_string(tree.keyCount()) + " keys, and " +
               std::to_string(RegistryTree::kMostKeys) + " are the most it may hold: " + file().string());
    return Edit::Refused;
}

bool Registry::readable() const { return load().readable; }

bool Registry::keyExists(Root root, std::string_view subKey) const {
    return load().tree.find(root, subKey) != nullptr;
}

std::optional<Registry::Value> Registry::value(Root root, std::string_view subKey, std::string_view name) const {
    const Loaded loaded = load();
    const RegistryTree::Key* key = loaded.tree.find(root, subKey);
    if (!key)
        return std::nullopt;
    const auto it = key->values.find(com::foldCase(name));
    if (it == key->values.end())
        return std::nullopt;
    return it->second.second;
}

std::optional<std::string> Registry::readString(Root root, std::string_view subKey, std::string_view name) const {
    auto found = value(root, subKey, name);
    if (!found || found->kind == Kind::DWord)
        return std::nullopt;
    return std::move(found->text);
}

std::optional<uint32_t> Registry::readDWord(Root root, std::string_view subKey, std::string_view name) const {
    const auto found = value(root, subKey, name);
    if (!found || found->kind != Kind::DWord)
        return std::nullopt;
    return found->number;
}

std::vector<std::string> Registry::subKeys(Root root, std::string_view subKey) const {
    const Loaded loaded = load();
    std::vector<std::string> names;
    if (const RegistryTree::Key* key = loaded.tree.find(root, subKey)) {
        for (const auto& [folded, child] : key->children)
            names.push_back(child->name);
    }
    return names;
}

std::vector<std::string> Registry::valueNames(Root root, std::string_view subKey) const {
    const Loaded loaded = load();
    std::vector<std::string> names;
    if (const RegistryTree::Key* key = loaded.tree.find(root, subKey)) {
        for (const auto& [folded, entry] : key->values)
            names.push_back(entry.first);
    }
    return names;
}

bool Registry::createKey(Root root, std::string_view subKey) {
    return change([&](RegistryTree& tree) {
        if (tree.find(root, subKey))
            return Edit::NothingToDo;
        return tree.ensure(root, subKey) ? Edit::Changed : refusedKey(tree, subKey);
    });
}

bool Registry::writeString(Root root, std::string_view subKey, std::string_view name, std::string_view text,
                           bool expandable) {
    Value value;
    value.kind = expandable ? Kind::ExpandString : Kind::String;
    value.text = std::string(text);
    return change([&](RegistryTree& tree) {
        RegistryTree::Key* key = tree.ensure(root, subKey);
        if (!key)
            return refusedKey(tree, subKey);
        key->values[com::foldCase(name)] = {std::string(name), value};
        return Edit::Changed;
    });
}

bool Registry::writeDWord(Root root, std::string_view subKey, std::string_view name, uint32_t number) {
    Value value;
    value.kind = Kind::DWord;
    value.number = number;
    return change([&](RegistryTree& tree) {
        RegistryTree::Key* key = tree.ensure(root, subKey);
        if (!key)
            return refusedKey(tree, subKey);
        key->values[com::foldCase(name)] = {std::string(name), value};
        return Edit::Changed;
    });
}

bool Registry::deleteValue(Root root, std::string_view subKey, std::string_view name) {
    return change([&](RegistryTree& tree) {
        RegistryTree::Key* key = tree.find(root, subKey);
        return key && key->values.erase(com::foldCase(name)) > 0 ? Edit::Changed : Edit::NothingFound;
    });
}

bool Registry::deleteKey(Root root, std::string_view subKey) {
    return change([&](RegistryTree& tree) { return tree.remove(root, subKey) ? Edit::Changed : Edit::NothingFound; });
}

} // namespace os
