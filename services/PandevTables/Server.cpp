#include "PandevTables/Server.h"

#include "PandevTables/BuiltInCommonTables.h"
#include "PandevTables/ResourceServerLanguages.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Paths.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <limits>

namespace PandevTables {
namespace {

constexpr const char* kSource = "PandevTables.Server";
constexpr const char* kNoText = "-/-";

std::string tablesFolder() {
    return os::programFolder() + "\\..\\xml\\";
}

[[noreturn]] void failReading(int32_t table, const std::string& why) {
    com::raise(com::err::ObjectNotSet, kSource, "HART common table " + std::to_string(table) + ": " + why);
}

// The first element named Table, anywhere below parent in document order, whose ID is the
// number. An ID that is not a number fails the search, as it would fail any reading.
xml::Node findTable(const xml::Node& parent, int32_t number) {
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != xml::NodeType::Element)
            continue;
        if (child.nameIs("Table")) {
            const xml::Node id = child.getNamedItem("ID");
            if (!id)
                failReading(number, "a Table element has no ID");
            if (com::CLng(com::Variant(id.text())) == number)
                return child;
        }
        if (xml::Node found = findTable(child, number))
            return found;
    }
    return {};
}

int16_t positionAsIndex(long position) {
    if (position > std::numeric_limits<int16_t>::max())
        com::raise(com::err::Overflow, kSource);
    return static_cast<int16_t>(position);
}

}  // namespace

Server::Server() : Server([] { return std::make_shared<BuiltInCommonTables>(); }) {}

Server::Server(ProviderFactory providerFactory) : providerFactory_(std::move(providerFactory)) {}

Server::~Server() = default;

void Server::Initialize(std::shared_ptr<plinth::ResourceServer> resourceServer) {
    Initialize(resourceServer ? std::make_shared<ResourceServerLanguages>(std::move(resourceServer))
                              : std::shared_ptr<ResourceLanguages>());
}

void Server::Initialize(std::shared_ptr<ResourceLanguages> resourceServer) {
    document_ = std::make_unique<xml::Document>(xml::Document::create());
    resourceServer_ = std::move(resourceServer);
    bool loaded = false;
    // Every problem with the file ends here: the provider answers, without a message.
    com::resumeNext([&] { loaded = loadTablesFile(); });
    setUseFallback(!loaded);
}

bool Server::loadTablesFile() {
    const std::string folder = tablesFolder();
    xml::SchemaCache schemas;
    if (!schemas.AddSchema(os::nativePath(folder + "HARTCommonTables" + "Schema.xml").string()))
        return false;
    if (!resourceServer_)
        return false;
    const auto fileOf = [&folder](int32_t languageId) {
        return os::nativePath(folder + "HARTCommonTables" + std::to_string(languageId) + ".xml");
    };
    xml::Document loaded;
    bool ok = schemas.ParseFile(fileOf(resourceServer_->LanguageId()), loaded);
    if (!ok)
        ok = schemas.ParseFile(fileOf(resourceServer_->DefaultLanguageId()), loaded);
    if (!ok || !loaded || !loaded.documentElement())
        return false;
    *document_ = std::move(loaded);
    return true;
}

void Server::setUseFallback(bool useFallback) {
    if (!useFallback) {
        useFallback_ = false;
        return;
    }
    // Provider mode only with a working provider: without one the (empty) document answers,
    // and every reading fails instead of reaching a missing provider.
    auto provider = providerFactory_ ? providerFactory_() : nullptr;
    if (!provider)
        com::raise(com::err::CannotCreateObject, kSource, "no HART common tables provider");
    provider->Initialize(resourceServer_);
    provider_ = std::move(provider);
    useFallback_ = true;
}

std::shared_ptr<TableEntries> Server::table(int32_t number) {
    const int slot = cachedTableSlot(number);
    if (slot < 0)
        return readFromXml(number);
    auto& kept = cached_[static_cast<size_t>(slot)];
    if (!kept)
        kept = useFallback_ ? readFromProvider(number) : readFromXml(number);
    return kept;
}

std::shared_ptr<TableEntries> Server::readFromXml(int32_t number) const {
    auto rows = std::make_shared<TableEntries>();
    if (!document_)
        return rows;
    const xml::Node table = findTable(document_->node(), number);
    if (!table)
        failReading(number, "not in the tables file");
    for (xml::Node row = table.firstChild(); row; row = row.nextSibling()) {
        if (row.nodeType() != xml::NodeType::Element)
            continue;
        const xml::Node name = row.getNamedItem("Name");
        const xml::Node id = row.getNamedItem("ID");
        if (!name || !id)
            failReading(number, "a row lacks Name or ID");
        rows->Add(std::make_shared<TableEntry>(name.text(), com::CLng(com::Variant(id.text()))));
    }
    return rows;
}

std::shared_ptr<TableEntries> Server::readFromProvider(int32_t number) {
    auto rows = std::make_shared<TableEntries>();
    for (CommonTablesItem& item : provider_->Table(number))
        rows->Add(std::make_shared<TableEntry>(std::move(item.text), item.code));
    return rows;
}

std::string Server::GetText(int32_t table, int32_t id) {
    const auto rows = this->table(table);
    for (const auto& row : *rows) {
        if (row->ID() == id)
            return row->Text().empty() ? kNoText : row->Text();
    }
    return kNoText;
}

int16_t Server::TableIndex(int32_t table, int16_t id) {
    if (useFallback_)
        return provider_->TableIndex(table, id);
    if (cachedTableSlot(table) < 0)
        return 0;
    const auto rows = this->table(table);
    long position = 0;
    for (const auto& row : *rows) {
        if (row->ID() == id)
            return positionAsIndex(position);
        ++position;
    }
    return 0;
}

std::shared_ptr<TableEntries> Server::GetTable(int32_t tableId) {
    std::shared_ptr<TableEntries> entries;
    if (com::trap([&] { entries = table(tableId); }))
        return std::make_shared<TableEntries>();
    return entries;
}

}  // namespace PandevTables
