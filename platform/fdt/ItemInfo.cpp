#include "fdt/ItemInfo.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kDataType = "fdt:dataType";
constexpr const char* kElementCount = "elementCount";

} // namespace

void ItemInfo::LoadElement(xml::Node node) {
    io::read(node, "fdt:id", m_id);
    io::read(node, "fdt:name", m_name);
    std::string dataType;
    io::read(node, kDataType, dataType);
    if (!dataType.empty())
        m_dataType = DataTypeFromText(dataType);
    io::read(node, kElementCount, m_elementCount);
    io::read(node, "fdt:descriptor", m_descriptor);
    io::read(node, "fdt:readAccess", m_readAccess);
    io::read(node, "fdt:writeAccess", m_writeAccess);
    io::read(node, "persistent", m_persistent);
}

void ItemInfo::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:id", m_id);
    io::write(helper, node, "fdt:name", m_name);
    if (m_dataType != fdt_dataType_Ndef)
        io::write(helper, node, kDataType, std::string(DataTypeToText(m_dataType)));
    if (m_elementCount != 0)
        io::write(helper, node, kElementCount, m_elementCount);
    if (!m_descriptor.empty())
        io::write(helper, node, "fdt:descriptor", m_descriptor);
    io::write(helper, node, "fdt:readAccess", m_readAccess);
    io::write(helper, node, "fdt:writeAccess", m_writeAccess);
    io::write(helper, node, "persistent", m_persistent);
}

} // namespace fdt
