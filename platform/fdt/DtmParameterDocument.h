#pragma once
// The data set of a DTM instance as the frame stores it (the "DataSet" element of a DTM
// parameter document, "DTMParameterSchema.xml"): the device type, the data-set and storage
// states and the device part with the variables, written as the attributes dataSetState and
// storageState and the children "fdt:DtmDeviceType" and "DtmParameter". DtmParameterConverter
// turns it into text and back.

#include "fdt/DocumentConverter.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmParameter.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fdt {

class DtmParameterDocument : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMParameterSchema.xml";
    static constexpr const char* kElement = "DataSet";
    // Without an encoding: the DTM names the one it stores the data set in.
    static constexpr const char* kDeclaration = "version=\"1.0\"";

    // Codes of the data-set state (0 to 4) and of the storage state (1 stored, 2 modified).
    std::int32_t dataSetState() const { return m_dataSetState; }
    void setDataSetState(std::int32_t state) { m_dataSetState = state; }
    std::int32_t storageState() const { return m_storageState; }
    void setStorageState(std::int32_t state) { m_storageState = state; }
    // Nothing until one is put or loaded.
    std::shared_ptr<fdt::DtmDeviceType> DtmDeviceType() const { return m_deviceType; }
    void setDtmDeviceType(std::shared_ptr<fdt::DtmDeviceType> deviceType) { m_deviceType = std::move(deviceType); }
    std::shared_ptr<fdt::DtmParameter> DtmParameter() const { return m_parameter; }
    void setDtmParameter(std::shared_ptr<fdt::DtmParameter> parameter) { m_parameter = std::move(parameter); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;
    // Appends the whole text of the document as DtmParameterConverter writes it: put together
    // straight, the text that the tree StoreElement fills writes once formatted.
    void writeDocumentText(std::string& text) const;

private:
    std::int32_t m_dataSetState = 0;
    std::int32_t m_storageState = 0;
    std::shared_ptr<fdt::DtmDeviceType> m_deviceType;
    std::shared_ptr<fdt::DtmParameter> m_parameter;
};

using DtmParameterConverter = DocumentConverter<DtmParameterDocument>;

} // namespace fdt
