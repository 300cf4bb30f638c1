/*
 * Answers table queries from an XML tables file or, when none can be loaded, from a provider.
 * Initialize chooses the source, trying the current language's file before the default language's.
 * GetText and TableIndex search the source's rows in place while they can; GetTable builds a list
 * of entries and keeps it in cached_ if the number has a slot. Once kept, that list takes
 * precedence over the source in GetText.
 */
#include "PandevTables/Server.h"

#include "PandevTables/BuiltInCommonTables.h"
#include "PandevTables/ResourceServerLanguages.h"
#include "PandevTables/detail/TablesFile.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <limits>

namespace PandevTables {
namespace {

constexpr const char* kSource = "PandevTables.Server";
constexpr const char* kNoText = "-/-";

// The tables' folder, found once per program folder: every instance reads the same files, and
// finding a folder without regard to case looks at each folder on the way.
std::string tablesFolder() {
    // One memory per thread needs no lock. It is tied to the program folder, so a changed folder
    // is searched for anew.
    thread_local std::string program;
    thread_local std::string found;
    const std::string current = os::programFolder();
    if (current == program && !found.empty())
        return found;
    const auto folder = os::nativePath(current + "\\..\\xml");
    // A missing folder is not remembered, so the next call looks again.
    if (!os::folderExists(folder))
        return current + "\\..\\xml\\";
    program = current;
    found = folder.string() + "/";
    return found;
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
    // Null is passed on as null, not wrapped: loadTablesFile tests for it, and the adapter would
    // dereference it.
    Initialize(resourceServer ? std::make_shared<ResourceServerLanguages>(std::move(resourceServer))
                              : std::shared_ptr<ResourceLanguages>());
}

void Server::Initialize(std::shared_ptr<ResourceLanguages> resourceServer) {
    // Replaced before anything can fail, so file_ does not go on pointing at an earlier file.
    file_ = detail::TablesFile::empty();
    resourceServer_ = std::move(resourceServer);
    bool loaded = false;
    // Every problem with the file ends here: the provider answers, without a message.
    com::resumeNext([&] { loaded = loadTablesFile(); });
    // Stands outside resumeNext, so a provider that cannot be created does raise to the caller.
    setUseFallback(!loaded);
}

bool Server::loadTablesFile() {
    if (!resourceServer_)
        return false;
    const std::string folder = tablesFolder();
    const auto schema = os::nativePath(folder + "HARTCommonTables" + "Schema.xml");
    const auto fileOf = [&folder](int32_t languageId) {
        return os::nativePath(folder + "HARTCommonTables" + std::to_string(languageId) + ".xml");
    };
    auto file = detail::TablesFile::shared(fileOf(resourceServer_->LanguageId()), schema);
    if (!file)
        file = detail::TablesFile::shared(fileOf(resourceServer_->DefaultLanguageId()), schema);
    if (!file)
        return false;
    file_ = std::move(file);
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
    // The members are set only after this returns; a provider whose Initialize raises is not put
    // to use.
    provider->Initialize(resourceServer_);
    provider_ = std::move(provider);
    useFallback_ = true;
}

std::shared_ptr<TableEntries> Server::table(int32_t number) {
    const int slot = cachedTableSlot(number);
    // Numbers without a slot are read from the document even in provider mode and are built afresh
    // on each call.
    if (slot < 0)
        return readFromXml(number);
    auto& kept = cached_[static_cast<size_t>(slot)];
    if (!kept)
        kept = useFallback_ ? readFromProvider(number) : readFromXml(number);
    return kept;
}

// Tells whether file_ can be searched directly: for a number without a slot in either mode, for
// one with a slot only in file mode and while no list is kept for it.
bool Server::readsSharedRows(int32_t number) const {
    if (!file_)
        return false;
    const int slot = cachedTableSlot(number);
    if (slot < 0)
        return true;
    return !useFallback_ && !cached_[static_cast<size_t>(slot)];
}

std::shared_ptr<TableEntries> Server::readFromXml(int32_t number) const {
    auto rows = std::make_shared<TableEntries>();
    if (!file_)
        return rows;
    for (const auto& row : file_->table(number))
        rows->Add(std::make_shared<TableEntry>(row.text, row.code));
    return rows;
}

std::shared_ptr<TableEntries> Server::readFromProvider(int32_t number) {
    auto rows = std::make_shared<TableEntries>();
    for (CommonTablesItem& item : provider_->Table(number))
        rows->Add(std::make_shared<TableEntry>(std::move(item.text), item.code));
    return rows;
}

std::string Server::GetText(int32_t table, int32_t id) {
    if (readsSharedRows(table)) {
        for (const auto& row : file_->table(table)) {
            // The first row with the code decides; an empty text there gives "-/-", just as a
            // missing code does.
            if (row.code == id)
                return row.text.empty() ? kNoText : row.text;
        }
        return kNoText;
    }
    // The provider's rows are read where they are, as the shared file's are: a Server keeps its
    // own copy of a table only once GetTable handed it out, so the Servers of many DTMs do not
    // each hold the tables their texts came from.
    const int slot = cachedTableSlot(table);
    if (useFallback_ && slot >= 0 && !cached_[static_cast<size_t>(slot)]) {
        for (const CommonTablesItem& item : provider_->Table(table)) {
            if (item.code == id)
                return item.text.empty() ? kNoText : item.text;
        }
        return kNoText;
    }
    // What remains are tables already kept and a Server without a document.
    const auto rows = this->table(table);
    for (const auto& row : *rows) {
        if (row->ID() == id)
            return row->Text().empty() ? kNoText : row->Text();
    }
    return kNoText;
}

int16_t Server::TableIndex(int32_t table, int16_t id) {
    // The provider is asked here even for numbers without a slot, although GetText reads those
    // from the document.
    if (useFallback_)
        return provider_->TableIndex(table, id);
    // In file mode such a number is not searched: table 12 gives 0 even if the file holds the
    // code.
    if (cachedTableSlot(table) < 0)
        return 0;
    long position = 0;
    if (readsSharedRows(table)) {
        for (const auto& row : file_->table(table)) {
            if (row.code == id)
                return positionAsIndex(position);
            ++position;
        }
        // 0 is also the position of the first row, so the result alone does not show whether the
        // code was found.
        return 0;
    }
    const auto rows = this->table(table);
    for (const auto& row : *rows) {
        if (row->ID() == id)
            return positionAsIndex(position);
        ++position;
    }
    return 0;
}

std::shared_ptr<TableEntries> Server::GetTable(int32_t tableId) {
    std::shared_ptr<TableEntries> entries;
    // A failed reading becomes a new empty list that is not kept, so a later call tries again.
    if (com::trap([&] { entries = table(tableId); }))
        return std::make_shared<TableEntries>();
    return entries;
}

}  // namespace PandevTables
