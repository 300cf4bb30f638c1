#include "core/hart/CommandDefinitionFiles.h"

#include "PandevCommand/CXMLLoad.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

namespace PandevDtm {

namespace {

using Tree = std::shared_ptr<PandevCommand::CXML_FDT>;

// Everything runs on one thread per DTM apartment; each thread keeps its own trees, so no
// tree is ever reached from two threads.
thread_local std::unordered_map<std::string, std::weak_ptr<PandevCommand::CXML_FDT>> sharedTrees;

// Path, size and modification time as one key; nothing when the file cannot be examined.
std::optional<std::string> stateOf(const std::filesystem::path& path) {
    const auto stamp = os::fileStamp(path);
    if (!stamp)
        return std::nullopt;
    std::string key = path.string();
    key += '\n';
    key += std::to_string(stamp->size);
    key += '\n';
    key += std::to_string(stamp->written);
    return key;
}

// Whether a tree of another state of the file is still in use.
bool earlierTreeInUse(const std::filesystem::path& path, const std::optional<std::string>& state) {
    const std::string prefix = path.string() + '\n';
    for (const auto& [key, tree] : sharedTrees)
        if (key.starts_with(prefix) && key != state && !tree.expired())
            return true;
    return false;
}

Tree sharedTree(const std::string& key) {
    const auto found = sharedTrees.find(key);
    return found == sharedTrees.end() ? nullptr : found->second.lock();
}

void share(const std::string& key, const Tree& tree) {
    std::erase_if(sharedTrees, [](const auto& entry) { return entry.second.expired(); });
    sharedTrees[key] = tree;
}

} // namespace

CommandDefinitionFiles::Loaded CommandDefinitionFiles::Load(const std::string& file,
                                                            const std::shared_ptr<xml::SchemaCache>& schemaCache) {
    const auto path = os::nativePath(file);
    const auto before = stateOf(path);
    if (before) {
        if (auto tree = sharedTree(*before))
            return {std::move(tree), {}};
    }
    Loaded loaded;
    {
        PandevCommand::CXMLLoad loader;
        Tree root;
        if (!loader.Load(file, root, schemaCache)) {
            loaded.errorString = loader.errorString();
            return loaded;
        }
        loaded.root = std::move(root);
    }
    const bool reread = earlierTreeInUse(path, before);
    // A file rewritten while it was read is not shared: its key would not name what was read.
    if (before && stateOf(path) == before)
        share(*before, loaded.root);
    if (reread)
        Reread().raise(path.string(), before.value_or(std::string()));
    return loaded;
}

com::Event<const std::string&, const std::string&>& CommandDefinitionFiles::Reread() {
    thread_local com::Event<const std::string&, const std::string&> event;
    return event;
}

size_t CommandDefinitionFiles::SharedCount() {
    size_t count = 0;
    for (const auto& entry : sharedTrees)
        count += entry.second.expired() ? 0 : 1;
    return count;
}

} // namespace PandevDtm
