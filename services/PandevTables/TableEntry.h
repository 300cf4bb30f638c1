#pragma once

#include "com/Collection.h"
#include "com/Dispatchable.h"
#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace PandevTables {

// One row of a HART common table: a code and its text.
class TableEntry : public com::Object, public com::Dispatchable {
public:
    static constexpr const char* ProgId = "PandevTables.TableEntry";
    static constexpr const char* ClassId = "{ee529c93-78d5-4762-a9d9-46918658a837}";

    TableEntry() = default;
    TableEntry(std::string text, int32_t id) : text_(std::move(text)), id_(id) {}

    const std::string& Text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    int32_t ID() const { return id_; }
    void setID(int32_t id) { id_ = id; }

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    std::string text_;
    int32_t id_ = 0;
};

// A table as its users see it: rows in table order, no keys.
using TableEntries = com::Collection<std::shared_ptr<TableEntry>>;

}  // namespace PandevTables
