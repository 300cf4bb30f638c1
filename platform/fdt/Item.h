#pragma once
// One item of a single-data-access request or answer (a "DtmItem" element of an item-list
// document): its id, the time of its value and either the value or the communication error
// that kept it from being read or written.

#include "fdt/CommunicationError.h"
#include "fdt/Variant.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class Item : public com::Object, public xml::StorableElement {
public:
    const std::string& id() const { return m_id; }
    void setId(std::string id) { m_id = std::move(id); }
    // The time of the value as text ("2024-05-17T08:03:09Z"); written only when not empty.
    const std::string& timeStamp() const { return m_timeStamp; }
    void setTimeStamp(std::string timeStamp) { m_timeStamp = std::move(timeStamp); }
    // Nothing until one is put or loaded.
    std::shared_ptr<fdt::Variant> Value() const { return m_value; }
    void setValue(std::shared_ptr<fdt::Variant> value) { m_value = std::move(value); }
    std::shared_ptr<fdt::CommunicationError> CommunicationError() const { return m_error; }
    void setCommunicationError(std::shared_ptr<fdt::CommunicationError> error) { m_error = std::move(error); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_id;
    std::string m_timeStamp;
    std::shared_ptr<fdt::Variant> m_value;
    std::shared_ptr<fdt::CommunicationError> m_error;
};

} // namespace fdt
