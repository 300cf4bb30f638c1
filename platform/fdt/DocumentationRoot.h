#pragma once
// The documentation of a device that a DTM gives the frame for one of its functions (the
// "Documentation" element of an FDT documentation document, "DTMDocumentationSchema.xml"): a
// title, the device's identity (manufacturer and device type ids, the device type's text and
// number and its version information) and the function's section. DocumentationLoader turns
// it into text and back.

#include "fdt/DocumentConverter.h"
#include "fdt/DocumentationSection.h"
#include "fdt/VersionInformation.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fdt {

class DocumentationRoot : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMDocumentationSchema.xml";
    static constexpr const char* kElement = "Documentation";

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::int32_t manufacturerId() const { return m_manufacturerId; }
    void setManufacturerId(std::int32_t manufacturerId) { m_manufacturerId = manufacturerId; }
    std::int32_t deviceTypeId() const { return m_deviceTypeId; }
    void setDeviceTypeId(std::int32_t deviceTypeId) { m_deviceTypeId = deviceTypeId; }
    const std::string& deviceTypeText() const { return m_deviceTypeText; }
    void setDeviceTypeText(std::string text) { m_deviceTypeText = std::move(text); }
    std::int32_t deviceTypeNumber() const { return m_deviceTypeNumber; }
    void setDeviceTypeNumber(std::int32_t number) { m_deviceTypeNumber = number; }
    // Nothing until one is put or loaded; a put keeps the object itself, not a copy.
    std::shared_ptr<fdt::VersionInformation> VersionInformation() const { return m_versionInformation; }
    void setVersionInformation(std::shared_ptr<fdt::VersionInformation> information) {
        m_versionInformation = std::move(information);
    }
    std::shared_ptr<DocumentationSection> Section() const { return m_section; }
    void setSection(std::shared_ptr<DocumentationSection> section) { m_section = std::move(section); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_title;
    std::int32_t m_manufacturerId = 0;
    std::int32_t m_deviceTypeId = 0;
    std::string m_deviceTypeText;
    std::int32_t m_deviceTypeNumber = 0;
    std::shared_ptr<fdt::VersionInformation> m_versionInformation;
    std::shared_ptr<DocumentationSection> m_section;
};

using DocumentationLoader = DocumentConverter<DocumentationRoot>;

} // namespace fdt
