#include "PandevTables/detail/TablesFile.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Files.h"
#include "xml/SchemaCache.h"

#include <optional>
#include <system_error>

namespace PandevTables::detail {

namespace {

constexpr const char* kSource = "PandevTables.Server";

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

struct Held {
    std::optional<os::FileStamp> fileState;
    std::optional<os::FileStamp> schemaState;
    std::shared_ptr<TablesFile> file;
};

// Each thread runs its DTMs on its own loop and keeps its own files, so no document is ever
// reached from two threads. Held for the thread's life: instances come and go, the file stays.
thread_local std::unordered_map<std::string, Held> heldFiles;

std::shared_ptr<TablesFile> parse(const std::filesystem::path& file, const std::filesystem::path& schema) {
    xml::SchemaCache schemas;
    if (!schemas.AddSchema(schema.string()))
        return nullptr;
    xml::Document loaded;
    if (!schemas.ParseFile(file, loaded) || !loaded || !loaded.documentElement())
        return nullptr;
    return std::make_shared<TablesFile>(std::move(loaded));
}

} // namespace

std::shared_ptr<TablesFile> TablesFile::shared(const std::filesystem::path& file, const std::filesystem::path& schema) {
    const auto fileState = os::fileStamp(file);
    const auto schemaState = os::fileStamp(schema);
    if (!fileState || !schemaState)
        return nullptr;
    Held& held = heldFiles[file.string()];
    if (held.file && held.fileState == fileState && held.schemaState == schemaState)
        return held.file;
    auto parsed = parse(file, schema);
    // A file rewritten while it was read is not kept: its state would not name what was read.
    if (!parsed || os::fileStamp(file) != fileState) {
        heldFiles.erase(file.string());
        return parsed;
    }
    held = {fileState, schemaState, parsed};
    return parsed;
}

std::shared_ptr<TablesFile> TablesFile::empty() {
    thread_local const auto none = std::make_shared<TablesFile>(xml::Document::create());
    return none;
}

size_t TablesFile::SharedCount() { return heldFiles.size(); }

const TablesFile::Rows& TablesFile::table(int32_t number) {
    if (const auto found = m_tables.find(number); found != m_tables.end())
        return found->second;
    return m_tables.emplace(number, read(number)).first->second;
}

TablesFile::Rows TablesFile::read(int32_t number) const {
    const xml::Node table = findTable(m_document.node(), number);
    if (!table)
        failReading(number, "not in the tables file");
    Rows rows;
    for (xml::Node row = table.firstChild(); row; row = row.nextSibling()) {
        if (row.nodeType() != xml::NodeType::Element)
            continue;
        const xml::Node name = row.getNamedItem("Name");
        const xml::Node id = row.getNamedItem("ID");
        if (!name || !id)
            failReading(number, "a row lacks Name or ID");
        rows.push_back({name.text(), com::CLng(com::Variant(id.text()))});
    }
    rows.shrink_to_fit();
    return rows;
}

} // namespace PandevTables::detail
