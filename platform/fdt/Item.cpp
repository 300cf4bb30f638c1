#include "fdt/Item.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kTimeStamp = "TimeStamp";
constexpr const char* kTime = "time";
constexpr const char* kItemValue = "fdt:Variant";
constexpr const char* kItemError = "fdt:CommunicationError";

} // namespace

void Item::LoadElement(xml::Node node) {
    io::read(node, "fdt:id", m_id);
    if (auto timeStamp = io::firstChild(node, kTimeStamp))
        io::read(timeStamp, kTime, m_timeStamp);
    io::loadChild(node, kItemValue, m_value);
    io::loadChild(node, kItemError, m_error);
}

void Item::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:id", m_id);
    if (!m_timeStamp.empty())
        io::write(helper, io::appendElement(node, kTimeStamp), kTime, m_timeStamp);
    io::storeChild(node, kItemValue, m_value);
    io::storeChild(node, kItemError, m_error);
}

} // namespace fdt
