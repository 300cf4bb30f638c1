#include "common/LoaderCore.h"

#include <utility>

#include "com/Error.h"
#include "com/Strings.h"
#include "common/Element.h"
#include "os/Debugger.h"
#include "os/Paths.h"
#include "xml/XmlHelper.h"

namespace models {

namespace {
constexpr std::string_view kFdtSchema = "FDTDataTypesSchema.xml";
constexpr std::string_view kReadingFailed = "The XML data doesn't conform to the schema used to generate the classes";
constexpr std::string_view kSchemaNamespace = "x-schema:";

// The "x-schema:" namespace of a root that names another model's schema: a document of another
// kind whose root element happens to bear the same name. Nothing for the model's own namespace
// and for a root without one, which every model has always read.
std::optional<std::string> foreignSchemaNamespace(const xml::Node& root, std::string_view schemaFile)
{
    std::string uri = root.namespaceURI();
    if (!com::equalsNoCase(std::string_view(uri).substr(0, kSchemaNamespace.size()), kSchemaNamespace)) {
        return std::nullopt;
    }
    if (com::equalsNoCase(std::string_view(uri).substr(kSchemaNamespace.size()), schemaFile)) {
        return std::nullopt;
    }
    return uri;
}
}  // namespace

LoaderCore::LoaderCore(const LoaderSettings& settings, RootFactory createRoot)
    : m_settings(settings), m_createRoot(std::move(createRoot))
{
}

const std::shared_ptr<xml::SchemaCache>& LoaderCore::takeSchemaCache(const std::shared_ptr<xml::SchemaCache>& given)
{
    // A cache made here stays the loader's own; the caller's variable is not written.
    m_schemaCache = given ? given : std::make_shared<xml::SchemaCache>();
    if (m_settings.registersSchemas) {
        for (std::string_view schema : {std::string_view(m_settings.schemaFile), kFdtSchema}) {
            // A schema that does not compile leaves the document unvalidated, as documented; the
            // debugger output says so, once per schema file and reason.
            if (!m_schemaCache->HasSchema(schema) && !m_schemaCache->AddSchema(schema)) {
                os::Debugger::outputOnce("Validation off: " + m_schemaCache->lastError());
            }
        }
    }
    return m_schemaCache;
}

bool LoaderCore::LoadXML(std::string_view p_str_XMLStream, Root& root, const std::shared_ptr<xml::SchemaCache>& p_obj_XMLManager)
{
    const auto& cache = takeSchemaCache(p_obj_XMLManager);
    xml::Document document;
    const bool parsed = cache->ParseText(p_str_XMLStream, document);
    m_document = std::move(document);
    return finishLoad(parsed, true, root);
}

bool LoaderCore::Load(std::string_view p_str_XMLFilename, Root& root, const std::shared_ptr<xml::SchemaCache>& p_obj_XMLManager)
{
    const auto& cache = takeSchemaCache(p_obj_XMLManager);
    xml::Document document;
    const bool parsed = cache->ParseFile(os::nativePath(p_str_XMLFilename), document);
    m_document = std::move(document);
    return finishLoad(parsed, false, root);
}

bool LoaderCore::finishLoad(bool parsed, bool fromText, Root& root)
{
    m_holdsDocument = true;
    m_writtenRootAttributes = {};
    if (!parsed) {
        m_errorString = m_schemaCache->ParseErrorText(m_document);
        return false;
    }
    if (fromText) {
        m_document.setResolveExternals(true);
    }
    const bool ok = LoadDocument(m_document);
    // Also on failure: the caller gets whatever root the loader holds now.
    root = m_root;
    return ok;
}

bool LoaderCore::LoadDocument(xml::Document& document)
{
    xml::Node node = document.selectSingleNode(m_settings.rootElement);
    if (!node) {
        m_errorString = "The top level node is not '" + m_settings.rootElement + "'";
        return false;
    }
    // Two models share the root name "FDT": read as this model's, the other's document would be
    // taken as an empty one, and its next save would replace the file by nothing.
    if (const auto foreign = foreignSchemaNamespace(node, m_settings.schemaFile)) {
        m_errorString = "The document is of another kind: its top level node '" + m_settings.rootElement +
                        "' belongs to " + *foreign + ", not to " + std::string(kSchemaNamespace) + m_settings.schemaFile;
        return false;
    }
    return LoadRoot(node);
}

bool LoaderCore::LoadRoot(xml::Node node)
{
    const auto failure = com::trap([&] {
        m_root = m_createRoot();
        m_root->LoadElement(node);
    });
    if (failure) {
        m_errorString = std::string(kReadingFailed);
        return false;
    }
    return true;
}

bool LoaderCore::GenerateXML(std::string& p_str_XMLStream, const Root& root)
{
    return generate(root, [&](std::string& text) { p_str_XMLStream = std::move(text); });
}

bool LoaderCore::Generate(std::string_view p_str_XMLFilename, const Root& root)
{
    return generate(root, [&](std::string& text) { xml::Document::saveText(os::nativePath(p_str_XMLFilename), text); });
}

bool LoaderCore::generate(const Root& root, const std::function<void(std::string&)>& handOut)
{
    bool generated = false;
    // On a failure the error text stays as it was and nothing is handed out.
    com::resumeNext([&] {
        if (!m_holdsDocument) {
            // A new document is only built to be written, so it is written straight away.
            if (std::optional<std::string> text = writeNewDocument(root)) {
                m_holdsDocument = true;
                m_root = root;
                handOut(*text);
                generated = true;
                return;
            }
            m_document = CreateDocument();
            m_holdsDocument = true;
            m_root = root;
        } else if (!m_document) {
            rebuildWrittenDocument();
        }
        if (std::optional<std::string> text = rewriteHeldDocument()) {
            handOut(*text);
            generated = true;
            return;
        }
        if (!StoreDocument(m_document)) {
            return;
        }
        std::string text = m_document.xml();
        handOut(text);
        generated = true;
    });
    return generated;
}

std::optional<std::string> LoaderCore::writeNewDocument(const Root& root)
{
    auto* element = dynamic_cast<Element*>(root.get());
    if (element == nullptr) {
        return std::nullopt;
    }
    std::string text;
    xml::ElementWriter writer(text);
    // As CreateDocument and StoreRoot build and format it.
    writer.processingInstruction("xml", "version='1.0' encoding='UTF-8'");
    if (!writer.openRoot(m_settings.rootElement)) {
        return std::nullopt;
    }
    if (m_settings.writesNamespaces) {
        writer.declare("", "x-schema:" + m_settings.schemaFile);
        writer.declare("fdt", "x-schema:" + std::string(kFdtSchema));
    }
    if (com::trap([&] { element->WriteElement(writer); }) || writer.declined()) {
        return std::nullopt;
    }
    writer.endDocument();
    m_writtenRootAttributes = writer.rootAttributes();
    return text;
}

void LoaderCore::rebuildWrittenDocument()
{
    // A rewrite replaces every child element of the root, so the tree it needs is the new root
    // with the attributes it was written with, in their order.
    m_document = CreateDocument();
    xml::Node node = m_document.documentElement();
    xml::XmlHelper helper;
    for (const auto& [name, text] : m_writtenRootAttributes) {
        helper.SetOrCreateAttribute(node, name, std::string_view(text), "string");
    }
    m_writtenRootAttributes = {};
}

std::optional<std::string> LoaderCore::rewriteHeldDocument()
{
    auto* element = dynamic_cast<Element*>(m_root.get());
    if (element == nullptr || !element->storedAsLaidOut()) {
        return std::nullopt;
    }
    xml::Node node = m_document.selectSingleNode(m_settings.rootElement);
    if (!node) {
        return std::nullopt;
    }
    // The children of the model's kinds are the bulk of a document; they go straight to text.
    // The tree keeps the root's attributes and whatever else the document holds.
    std::string text;
    xml::ElementWriter writer(text);
    const auto failure = com::trap([&] {
        element->StoreElementWithoutChildren(node);
        if (writer.resumeRoot(node)) {
            element->WriteChildren(writer);
            writer.close();
            writer.endDocument();
        }
    });
    if (failure || writer.declined()) {
        return std::nullopt;
    }
    return text;
}

bool LoaderCore::StoreDocument(xml::Document& document)
{
    xml::Node node = document.selectSingleNode(m_settings.rootElement);
    if (!node) {
        m_errorString = "The top level node is not '" + m_settings.rootElement + "'";
        return false;
    }
    return StoreRoot(node);
}

bool LoaderCore::StoreRoot(xml::Node node)
{
    const auto failure = com::trap([&] {
        xml::XmlHelper helper;
        if (!m_root) {
            com::raise(com::err::ObjectNotSet);
        }
        m_root->StoreElement(node);
        helper.PrettyFormatXMLDoc(node, "");
    });
    if (failure) {
        m_errorString = "The structure doesn't conform to " + m_settings.schemaFile;
        return false;
    }
    return true;
}

xml::Document LoaderCore::CreateDocument()
{
    xml::Document document = xml::Document::create();
    document.setResolveExternals(true);
    document.insertBefore(document.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"), document.firstChild());
    xml::Node root = document.createElement(m_settings.rootElement);
    document.setDocumentElement(root);
    if (m_settings.writesNamespaces) {
        root.setAttribute("xmlns", "x-schema:" + m_settings.schemaFile);
        root.setAttribute("xmlns:fdt", "x-schema:" + std::string(kFdtSchema));
    }
    return document;
}

}  // namespace models
