#pragma once
// The HART command that reads or writes a record: its number, the data it sends and the data
// its response returns. An empty response list makes it an action command.

#include "DescriptionReader/CSVD_Field.h"

#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace DescriptionReader {

class CSVD_Request : public com::Object {
public:
    // As written in the description; the generation reads it as a 16-bit number.
    const std::string& CommandNumber() const { return m_CommandNumber; }
    void CommandNumber(std::string value) { m_CommandNumber = std::move(value); }
    int16_t SecondItem() const { return m_SecondItem; }
    void SecondItem(int16_t value) { m_SecondItem = value; }
    const std::shared_ptr<FieldList>& RequestFields() const { return m_RequestFields; }
    void RequestFields(std::shared_ptr<FieldList> value) { m_RequestFields = std::move(value); }
    const std::shared_ptr<FieldList>& ResponseFields() const { return m_ResponseFields; }
    void ResponseFields(std::shared_ptr<FieldList> value) { m_ResponseFields = std::move(value); }

private:
    std::string m_CommandNumber;
    int16_t m_SecondItem = 0;
    std::shared_ptr<FieldList> m_RequestFields;
    std::shared_ptr<FieldList> m_ResponseFields;
};

} // namespace DescriptionReader
