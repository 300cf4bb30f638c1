#include "fdt/OperationPhase.h"

#include "fdt/ElementIo.h"

namespace fdt {

void OperationPhase::LoadElement(xml::Node node) { io::read(node, "operationPhase", m_operationPhase); }

void OperationPhase::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "operationPhase", m_operationPhase);
}

} // namespace fdt
