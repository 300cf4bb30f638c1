#pragma once
// One record of a description: the byte layout of a command's data, with the request that
// reads it and the one that writes it (either may be missing).

#include "DescriptionReader/CSVD_Field.h"
#include "DescriptionReader/CSVD_readRequest.h"
#include "DescriptionReader/CSVD_writeRequest.h"

#include "com/Object.h"

#include <memory>
#include <string>

namespace DescriptionReader {

class CSVD_Record : public com::Object {
public:
    const std::string& Name() const { return m_Name; }
    void Name(std::string value) { m_Name = std::move(value); }
    const std::string& DataLength() const { return m_DataLength; }
    void DataLength(std::string value) { m_DataLength = std::move(value); }
    // Made empty on first read when none was put; later reads give that same list.
    const std::shared_ptr<FieldList>& Fields() {
        if (!m_Fields)
            m_Fields = std::make_shared<FieldList>();
        return m_Fields;
    }
    void Fields(std::shared_ptr<FieldList> value) { m_Fields = std::move(value); }
    const std::shared_ptr<CSVD_readRequest>& ReadRequest() const { return m_ReadRequest; }
    void ReadRequest(std::shared_ptr<CSVD_readRequest> value) { m_ReadRequest = std::move(value); }
    const std::shared_ptr<CSVD_writeRequest>& WriteRequest() const { return m_WriteRequest; }
    void WriteRequest(std::shared_ptr<CSVD_writeRequest> value) { m_WriteRequest = std::move(value); }

private:
    std::string m_Name;
    std::string m_DataLength;
    std::shared_ptr<FieldList> m_Fields;
    std::shared_ptr<CSVD_readRequest> m_ReadRequest;
    std::shared_ptr<CSVD_writeRequest> m_WriteRequest;
};

} // namespace DescriptionReader
