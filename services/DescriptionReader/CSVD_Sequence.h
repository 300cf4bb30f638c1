#pragma once
// One sequence of a description: its name, whether it reads or writes, and the names of the
// records it lists, in their order. Kept with the description; no command comes from it.

#include "DescriptionReader/TSequenceType.h"

#include "com/Collection.h"
#include "com/Object.h"

#include <memory>
#include <string>

namespace DescriptionReader {

using RecordNameList = com::Collection<std::string>;

class CSVD_Sequence : public com::Object {
public:
    static constexpr const char* kProgId = "SpecReader.CSVD_Sequence";
    static constexpr const char* kClassId = "{6D2F4A93-1C7E-4B58-9A06-3E8B5D7C1F24}";

    const std::string& Name() const { return m_Name; }
    void Name(std::string value) { m_Name = std::move(value); }
    TSequenceType AccessType() const { return m_AccessType; }
    void AccessType(TSequenceType value) { m_AccessType = value; }
    const std::shared_ptr<RecordNameList>& Recordes() const { return m_Recordes; }
    void Recordes(std::shared_ptr<RecordNameList> value) { m_Recordes = std::move(value); }

private:
    std::string m_Name;
    TSequenceType m_AccessType = sequenceRead;
    std::shared_ptr<RecordNameList> m_Recordes;
};

} // namespace DescriptionReader
