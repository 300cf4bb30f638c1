#include "fdt/FunctionGroup.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

namespace fdt {

namespace {

constexpr const char* kFunctionElement = "Function";
constexpr const char* kStandardFunctionElement = "StandardFunction";
constexpr const char* kDocumentElement = "Document";
constexpr const char* kFunctionGroupElement = "FunctionGroup";

template <class List>
std::shared_ptr<List> orEmpty(std::shared_ptr<List> list) {
    return list ? std::move(list) : std::make_shared<List>();
}

} // namespace

FunctionGroup::FunctionGroup()
    : m_functions(std::make_shared<FunctionEntryList>()),
      m_standardFunctions(std::make_shared<StandardFunctionEntryList>()),
      m_documents(std::make_shared<DocumentEntryList>()), m_functionGroups(std::make_shared<FunctionGroupList>()) {}

void FunctionGroup::setFunctions(std::shared_ptr<FunctionEntryList> functions) {
    m_functions = orEmpty(std::move(functions));
}

void FunctionGroup::setStandardFunctions(std::shared_ptr<StandardFunctionEntryList> standardFunctions) {
    m_standardFunctions = orEmpty(std::move(standardFunctions));
}

void FunctionGroup::setDocuments(std::shared_ptr<DocumentEntryList> documents) {
    m_documents = orEmpty(std::move(documents));
}

void FunctionGroup::setFunctionGroups(std::shared_ptr<FunctionGroupList> functionGroups) {
    m_functionGroups = orEmpty(std::move(functionGroups));
}

void FunctionGroup::LoadElement(xml::Node node) {
    io::read(node, "name", m_name);
    io::read(node, "label", m_label);
    io::read(node, "descriptor", m_descriptor);
    detail::loadAttributes(node, m_attributes);
    detail::loadChildren(node, kFunctionElement, *m_functions);
    detail::loadChildren(node, kStandardFunctionElement, *m_standardFunctions);
    detail::loadChildren(node, kDocumentElement, *m_documents);
    detail::loadChildren(node, kFunctionGroupElement, *m_functionGroups);
}

void FunctionGroup::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "name", m_name);
    io::write(helper, node, "label", m_label);
    io::write(helper, node, "descriptor", m_descriptor);
    detail::storeAttributes(node, m_attributes);
    detail::storeChildren(node, kFunctionElement, *m_functions);
    detail::storeChildren(node, kStandardFunctionElement, *m_standardFunctions);
    detail::storeChildren(node, kDocumentElement, *m_documents);
    detail::storeChildren(node, kFunctionGroupElement, *m_functionGroups);
}

} // namespace fdt
