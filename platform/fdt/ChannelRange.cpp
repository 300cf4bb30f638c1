#include "fdt/ChannelRange.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kLowerRange = "LowerRange";
constexpr const char* kUpperRange = "UpperRange";
constexpr const char* kUnit = "Unit";

} // namespace

void ChannelRange::LoadElement(xml::Node node) {
    io::loadChild(node, kLowerRange, m_lowerRange);
    io::loadChild(node, kUpperRange, m_upperRange);
    io::loadChild(node, kUnit, m_unit);
}

void ChannelRange::StoreElement(xml::Node node) {
    io::storeChild(node, kLowerRange, m_lowerRange);
    io::storeChild(node, kUpperRange, m_upperRange);
    io::storeChild(node, kUnit, m_unit);
}

} // namespace fdt
