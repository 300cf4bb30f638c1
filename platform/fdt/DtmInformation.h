#pragma once
// What a DTM tells the frame about itself (the "DtmInfo" element of a DTM information document,
// "DTMInformationSchema.xml"): the FDT version it implements, its own version information and
// the device types it serves, in one or more containers. Written by DtmInformationConverter.
//
// Its declaration names no encoding: the text is handed over as a string, and whoever passes it
// on decides which encoding to name.

#include "fdt/DocumentConverter.h"
#include "fdt/DtmDeviceTypes.h"
#include "fdt/FdtVersion.h"
#include "fdt/VersionInformation.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

using DtmDeviceTypesList = com::Collection<std::shared_ptr<DtmDeviceTypes>>;

class DtmInformation : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMInformationSchema.xml";
    static constexpr const char* kElement = "DtmInfo";
    static constexpr const char* kDeclaration = "version=\"1.0\"";

    DtmInformation();

    // Nothing until one is put or loaded; a put keeps the object itself.
    std::shared_ptr<fdt::FdtVersion> FDTVersion() const { return m_fdtVersion; }
    void setFDTVersion(std::shared_ptr<fdt::FdtVersion> version) { m_fdtVersion = std::move(version); }
    std::shared_ptr<fdt::VersionInformation> VersionInformation() const { return m_versionInformation; }
    void setVersionInformation(std::shared_ptr<fdt::VersionInformation> versionInformation) {
        m_versionInformation = std::move(versionInformation);
    }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<DtmDeviceTypesList> DeviceTypeContainers() const { return m_deviceTypeContainers; }
    void setDeviceTypeContainers(std::shared_ptr<DtmDeviceTypesList> containers);

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<fdt::FdtVersion> m_fdtVersion;
    std::shared_ptr<fdt::VersionInformation> m_versionInformation;
    std::shared_ptr<DtmDeviceTypesList> m_deviceTypeContainers;
};

using DtmInformationConverter = DocumentConverter<DtmInformation>;

} // namespace fdt
