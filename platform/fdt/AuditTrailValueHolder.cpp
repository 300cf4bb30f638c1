#include "fdt/AuditTrailValueHolder.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kAuditTrailValueHolderValue = "Value";

} // namespace

std::shared_ptr<AuditTrailValueHolder> AuditTrailValueHolder::Create(std::string text,
                                                                     std::optional<std::int32_t> index) {
    auto value = std::make_shared<AuditTrailValue>();
    value->setText(std::move(text));
    value->setIndex(index);
    auto holder = std::make_shared<AuditTrailValueHolder>();
    holder->setValue(std::move(value));
    return holder;
}

void AuditTrailValueHolder::LoadElement(xml::Node node) {
    io::loadChild(node, kAuditTrailValueHolderValue, m_value);
}

void AuditTrailValueHolder::StoreElement(xml::Node node) { io::storeChild(node, kAuditTrailValueHolderValue, m_value); }

} // namespace fdt
