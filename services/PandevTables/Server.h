#pragma once

#include "PandevTables/CommonTablesProvider.h"
#include "PandevTables/HARTCommonTables.h"
#include "PandevTables/ResourceLanguages.h"
#include "PandevTables/TableEntry.h"

#include "com/Object.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plinth {
class ResourceServer;
}

namespace PandevTables {

namespace detail {
class TablesFile;
}

// Answers questions about the HART common tables in the language of the resource server:
// the text of a code, the position of a code, a whole table. The tables come from the
// tables file "HARTCommonTables<language id>.xml" in the XML folder beside the program
// folder, or, when no such file can be used, from a provider (by default the English
// tables built into the library). The parsed file is shared read-only by every Server of the
// thread; a Server keeps its own rows of a table only once GetTable handed them out.
class Server : public com::Object {
public:
    static constexpr const char* ProgId = "PandevTables.Server";
    static constexpr const char* ClassId = "{514ad0b1-fb5e-4e84-83d7-74388cd956f4}";

    using ProviderFactory = std::function<std::shared_ptr<CommonTablesProvider>()>;

    Server();
    // The factory makes the provider used when no tables file can be read.
    explicit Server(ProviderFactory providerFactory);
    ~Server() override;

    // Loads the tables file of the resource server's language, else of its default language;
    // without a usable file (or without a resource server) the provider answers instead.
    // Reports no error, unless the provider cannot be made.
    void Initialize(std::shared_ptr<plinth::ResourceServer> resourceServer);
    void Initialize(std::shared_ptr<ResourceLanguages> resourceServer);

    // The text of the first row with the code; "-/-" when there is none or its text is empty.
    // Raises when the table cannot be read.
    std::string GetText(int32_t table, int32_t id);

    // The 0-based position of the first row with the code in a kept table; 0 when there is
    // none, and 0 for a table that is not kept. Raises when the table cannot be read.
    int16_t TableIndex(int32_t table, int16_t id);

    // The rows of a table. A kept table is the same collection on every call (changing it
    // changes what this Server answers); any failure gives a new empty collection.
    std::shared_ptr<TableEntries> GetTable(int32_t tableId);

private:
    std::shared_ptr<TableEntries> table(int32_t number);
    // Whether a reading answers from the shared file's rows: no collection of this Server's own
    // (kept, or from the provider) stands for the table.
    bool readsSharedRows(int32_t number) const;
    std::shared_ptr<TableEntries> readFromXml(int32_t number) const;
    std::shared_ptr<TableEntries> readFromProvider(int32_t number);
    bool loadTablesFile();
    void setUseFallback(bool useFallback);

    ProviderFactory providerFactory_;
    std::shared_ptr<detail::TablesFile> file_;
    std::shared_ptr<ResourceLanguages> resourceServer_;
    bool useFallback_ = false;
    std::shared_ptr<CommonTablesProvider> provider_;
    std::array<std::shared_ptr<TableEntries>, kCachedTableCount> cached_;
};

}  // namespace PandevTables
