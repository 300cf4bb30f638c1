#pragma once
// One parsed HART common tables file, shared read-only by every Server of the thread that reads
// the same file: the validated document, and the rows of each table once a Server asked for
// them. A file is parsed once while its size and time stay the same; a rewritten file is parsed
// again, and the Servers that hold the old one keep it until they go.

#include "xml/Document.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace PandevTables::detail {

class TablesFile {
public:
    struct Row {
        std::string text;
        int32_t code = 0;
    };
    using Rows = std::vector<Row>;

    // The file parsed and validated against the schema; nullptr when the schema or the file
    // cannot be read, or the file is no valid document.
    static std::shared_ptr<TablesFile> shared(const std::filesystem::path& file, const std::filesystem::path& schema);
    // A file without tables: every reading fails.
    static std::shared_ptr<TablesFile> empty();
    // Parsed files held for sharing (for tests and benchmarks).
    static size_t SharedCount();

    explicit TablesFile(xml::Document document) : m_document(std::move(document)) {}

    // The rows of the first Table element with the number, in document order; raises (without
    // remembering the failure) when the file lacks the table or a row cannot be read.
    const Rows& table(int32_t number);

private:
    Rows read(int32_t number) const;

    xml::Document m_document;
    std::unordered_map<int32_t, Rows> m_tables;
};

} // namespace PandevTables::detail
