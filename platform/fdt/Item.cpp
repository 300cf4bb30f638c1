#include "fdt/Item.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kTimeStamp = "TimeStamp";
constexpr const char* kTime = "time";
constexpr const char* kValue = "fdt:Variant";
constexpr const char* kError = "fdt:CommunicationError";

} // namespace

void Item::LoadElement(xml::Node node) {
    io::read(node, "fdt:id", m_id);
    if (auto timeStamp = io::firstChild(node, kTimeStamp))
        io::read(timeStamp, kTime, m_timeStamp);
    io::loadChild(node, kValue, m_value);
    io::loadChild(node, kError, m_error);
}

void Item::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:id", m_id);
    if (!m_timeStamp.empty())
        io::write(helper, io::appendElement(node, kTimeStamp), kTime, m_timeStamp);
    io::storeChild(node, kValue, m_value);
    io::storeChild(node, kError, m_error);
}

} // namespace fdt
