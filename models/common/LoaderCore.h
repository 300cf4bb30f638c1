#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/LoaderSettings.h"
#include "xml/Document.h"
#include "xml/Node.h"
#include "xml/SchemaCache.h"
#include "xml/StorableElement.h"

namespace models {

// The work of every model's CXMLLoad, apart from the type of its root object. Holds the error
// text, the root object, the document of the last parse or first generation, and the schema
// cache of the last load.
class LoaderCore {
public:
    using Root = std::shared_ptr<xml::StorableElement>;
    using RootFactory = std::function<Root()>;

    LoaderCore(const LoaderSettings& settings, RootFactory createRoot);

    const std::string& errorString() const { return m_errorString; }

    // Failures of the schema cache raise; every other failure is False with errorString set.
    // The root argument is written whenever the parse succeeded.
    bool LoadXML(std::string_view p_str_XMLStream, Root& root, const std::shared_ptr<xml::SchemaCache>& p_obj_XMLManager);
    bool Load(std::string_view p_str_XMLFilename, Root& root, const std::shared_ptr<xml::SchemaCache>& p_obj_XMLManager);

    // Never raise. The root argument is taken only when the loader holds no document yet.
    bool GenerateXML(std::string& p_str_XMLStream, const Root& root);
    bool Generate(std::string_view p_str_XMLFilename, const Root& root);

    const Root& root() const { return m_root; }

private:
    const std::shared_ptr<xml::SchemaCache>& takeSchemaCache(const std::shared_ptr<xml::SchemaCache>& given);
    bool finishLoad(bool parsed, bool fromText, Root& root);
    bool generate(const Root& root, const std::function<void(std::string&)>& handOut);
    // The text of a new document of root, written without building its tree; nothing when
    // the tree must be built (an item that writes itself into a node only, a name the tree
    // refuses, a failure of the root itself).
    std::optional<std::string> writeNewDocument(const Root& root);
    // The tree of the document last written as text, for a generation that rewrites it.
    void rebuildWrittenDocument();
    // The text of the held document rewritten by the held root, its children written as text
    // and left out of the tree; nothing when the tree path must write it (a root that stores
    // itself otherwise, a missing root element, anything the root's writing raises or the
    // writer declines). What it did to the tree is what that path does first, so it may follow.
    std::optional<std::string> rewriteHeldDocument();

    bool LoadDocument(xml::Document& document);
    bool LoadRoot(xml::Node node);
    bool StoreDocument(xml::Document& document);
    bool StoreRoot(xml::Node node);
    xml::Document CreateDocument();

    const LoaderSettings& m_settings;
    RootFactory m_createRoot;
    std::string m_errorString;
    Root m_root;
    xml::Document m_document;
    bool m_holdsDocument = false;
    // The root element's attributes when the loader holds a document that was written without
    // its tree (m_document is then empty until a later generation needs the tree).
    std::vector<std::pair<std::string, std::string>> m_writtenRootAttributes;
    std::shared_ptr<xml::SchemaCache> m_schemaCache;
};

}  // namespace models
