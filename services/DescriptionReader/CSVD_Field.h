#pragma once
// One entry of a byte layout: a record's data, or the data a request sends or its response
// returns. The same entry may stand in several lists (a read request answers with the very
// entries of its record).

#include "com/Collection.h"
#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace DescriptionReader {

class CSVD_Field : public com::Object {
public:
    // An object's name, "$" and a number for a constant byte, or "HART_DUMMY_BYTE" for a filler.
    const std::string& Name() const { return m_Name; }
    void Name(std::string value) { m_Name = std::move(value); }
    int16_t Position() const { return m_Position; }
    void Position(int16_t value) { m_Position = value; }
    int16_t ThirdItem() const { return m_ThirdItem; }
    void ThirdItem(int16_t value) { m_ThirdItem = value; }
    bool HighLow() const { return m_HighLow; }
    void HighLow(bool value) { m_HighLow = value; }

private:
    std::string m_Name;
    int16_t m_Position = 0;
    int16_t m_ThirdItem = 0;
    bool m_HighLow = false;
};

using FieldList = com::Collection<std::shared_ptr<CSVD_Field>>;

} // namespace DescriptionReader
