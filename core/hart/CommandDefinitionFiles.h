#pragma once
// Parsed command-definition files shared by the DTM instances of a thread. A project holds many
// instances of one device type; each would otherwise hold its own object tree of the same file.
// A file is one tree for as long as it stands unchanged on disk (the same path, size and
// modification time) and some instance still uses it; a changed file is parsed anew. The
// loader, with its parsed document, goes as soon as the tree is built.
//
// Users never change a shared tree: a definition that a caller changes is copied for that
// caller first (GenericCommandManager::GetCommandToChange).

#include "com/Event.h"

#include <memory>
#include <string>

namespace PandevCommand {
class CXML_FDT;
}

namespace xml {
class SchemaCache;
}

namespace PandevDtm {

class CommandDefinitionFiles {
public:
    struct Loaded {
        // Nothing when the file did not load.
        std::shared_ptr<PandevCommand::CXML_FDT> root;
        // The loader's error text; empty after a load that succeeded.
        std::string errorString;
    };

    // The tree of the file, validated against the command-definition schema through the cache.
    // Failures of the schema cache raise, as the loader's do.
    static Loaded Load(const std::string& file, const std::shared_ptr<xml::SchemaCache>& schemaCache);

    // Trees of this thread still in use (for tests and measurements).
    static size_t SharedCount();

    // Raised on this thread when a file was parsed anew because it changed on disk while a tree of
    // its earlier content is still in use: the file's native path and the state it was read in
    // (path, size and modification time as one text). Whoever holds that tree then serves
    // definitions that are no longer the file's. One state of the file may be parsed more than
    // once (its tree goes when its last user closes), so a holder tells its user once per state.
    static com::Event<const std::string&, const std::string&>& Reread();
};

} // namespace PandevDtm
