#include "fdt/FdtChannel.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

namespace fdt {

namespace {

constexpr const char* kRangeGroup = "RangeGroup";
constexpr const char* kRange = "Range";

} // namespace

FdtChannel::FdtChannel() : m_rangeGroup(std::make_shared<ChannelRangeList>()) {}

void FdtChannel::setRangeGroup(std::shared_ptr<ChannelRangeList> rangeGroup) {
    m_rangeGroup = rangeGroup ? std::move(rangeGroup) : std::make_shared<ChannelRangeList>();
}

void FdtChannel::LoadElement(xml::Node node) {
    io::read(node, "tag", m_tag);
    io::read(node, "id", m_id);
    io::read(node, "deviceVariableCode", m_deviceVariableCode);
    io::read(node, "dataType", m_dataType);
    io::read(node, "byteLength", m_byteLength);
    io::read(node, "signalType", m_signalType);
    if (auto group = io::firstChild(node, kRangeGroup))
        detail::loadChildren(group, kRange, *m_rangeGroup);
}

void FdtChannel::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "tag", m_tag);
    io::write(helper, node, "id", m_id);
    io::write(helper, node, "deviceVariableCode", m_deviceVariableCode);
    io::write(helper, node, "dataType", m_dataType);
    io::write(helper, node, "byteLength", m_byteLength);
    io::write(helper, node, "signalType", m_signalType);
    helper.CreateElements(io::appendElement(node, kRangeGroup), kRange, *m_rangeGroup, "");
}

} // namespace fdt
