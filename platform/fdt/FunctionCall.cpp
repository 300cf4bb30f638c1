#include "fdt/FunctionCall.h"

#include "fdt/ElementIo.h"

namespace fdt {

void FunctionCall::LoadElement(xml::Node node) { io::read(node, "functionId", m_functionId); }

void FunctionCall::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "functionId", m_functionId);
}

} // namespace fdt
