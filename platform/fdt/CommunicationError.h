#pragma once
// Why an access or a transaction failed: a code, the system tag of the reporting instance and a
// description (an "fdt:CommunicationError" element).

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <string>

namespace fdt {

class CommunicationError : public com::Object, public xml::StorableElement {
public:
    std::int32_t errorCode() const { return m_errorCode; }
    void setErrorCode(std::int32_t errorCode) { m_errorCode = errorCode; }
    // Written only when not empty.
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& description() const { return m_description; }
    void setDescription(std::string description) { m_description = std::move(description); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_errorCode = 0;
    std::string m_tag;
    std::string m_description;
};

} // namespace fdt
