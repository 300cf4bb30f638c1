#include "os/Registry.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/FileReplacement.h"
#include "os/Files.h"
#include "os/Environment.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* fileName = "registry.txt";

} // namespace

Registry::Registry() : folder_(defaultFolder()) {}

Registry::Registry(fs::path folder) : folder_(std::move(folder)) {}

fs::path Registry::defaultFolder() {
    if (auto dir = getEnv("PANDEV_REGISTRY_DIR"); dir && !dir->empty())
        return *dir;
    if (auto config = getEnv("XDG_CONFIG_HOME"); config && !config->empty())
        return fs::path(*config) / "pandev";
    if (auto home = getEnv("HOME"); home && !home->empty())
        return fs::path(*home) / ".config" / "pandev";
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    return (ec ? fs::path("/tmp") : temporary) / "pandev";
}

fs::path Registry::file() const {
    return folder_ / fileName;
}

Registry::Loaded Registry::load() const {
    Loaded loaded;
    const fs::path path = file();
    std::error_code ec;
    if (!fs::exists(path, ec))
        return loaded;
    std::ifstream in(path, std::ios::binary);
    if (!in || !fs::is_regular_file(path, ec)) {
        loaded.readable = false;
        return loaded;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        loaded.readable = false;
        return loaded;
    }
    size_t bad = 0;
    loaded.tree = RegistryTree::parse(text, &bad);
    loaded.damaged = bad > 0;
    return loaded;
}

bool Registry::save(const Loaded& loaded) const {
    // A file that could not be read is never overwritten: what it holds would be lost.
    if (!loaded.readable)
        return false;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        return false;
    const fs::path path = file();
    if (loaded.damaged && com::trap([&] { copyFile(path, fs::path(path) += ".bad", true); }))
        return false;
    return !replaceFile(path, loaded.tree.render());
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
    Loaded loaded = load();
    if (loaded.tree.find(root, subKey))
        return loaded.readable;
    loaded.tree.ensure(root, subKey);
    return save(loaded);
}

bool Registry::writeString(Root root, std::string_view subKey, std::string_view name, std::string_view text,
                           bool expandable) {
    Value value;
    value.kind = expandable ? Kind::ExpandString : Kind::String;
    value.text = std::string(text);
    Loaded loaded = load();
    loaded.tree.ensure(root, subKey).values[com::foldCase(name)] = {std::string(name), std::move(value)};
    return save(loaded);
}

bool Registry::writeDWord(Root root, std::string_view subKey, std::string_view name, uint32_t number) {
    Value value;
    value.kind = Kind::DWord;
    value.number = number;
    Loaded loaded = load();
    loaded.tree.ensure(root, subKey).values[com::foldCase(name)] = {std::string(name), std::move(value)};
    return save(loaded);
}

bool Registry::deleteValue(Root root, std::string_view subKey, std::string_view name) {
    Loaded loaded = load();
    RegistryTree::Key* key = loaded.tree.find(root, subKey);
    if (!key || key->values.erase(com::foldCase(name)) == 0)
        return false;
    return save(loaded);
}

bool Registry::deleteKey(Root root, std::string_view subKey) {
    Loaded loaded = load();
    if (!loaded.tree.remove(root, subKey))
        return false;
    return save(loaded);
}

} // namespace os
