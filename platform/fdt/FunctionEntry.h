#pragma once
// One function a DTM offers (a "Function" element of the DTM functions document): its id, the
// three texts the frame shows (menu name, short label, description), three flags and its
// attribute set. userInterface says that the frame opens a page for the function; without it
// the frame asks the DTM to carry the function out.

#include "fdt/FunctionAttributes.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fdt {

class FunctionEntry : public com::Object, public xml::StorableElement {
public:
    std::int32_t functionId() const { return m_functionId; }
    void setFunctionId(std::int32_t functionId) { m_functionId = functionId; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::string& descriptor() const { return m_descriptor; }
    void setDescriptor(std::string descriptor) { m_descriptor = std::move(descriptor); }
    bool userInterface() const { return m_userInterface; }
    void setUserInterface(bool value) { m_userInterface = value; }
    bool modal() const { return m_modal; }
    void setModal(bool value) { m_modal = value; }
    bool exclusive() const { return m_exclusive; }
    void setExclusive(bool value) { m_exclusive = value; }
    // Nothing until one is put or loaded.
    std::shared_ptr<FunctionAttributes> Attributes() const { return m_attributes; }
    void setAttributes(std::shared_ptr<FunctionAttributes> attributes) { m_attributes = std::move(attributes); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_functionId = 0;
    std::string m_name;
    std::string m_label;
    std::string m_descriptor;
    bool m_userInterface = false;
    bool m_modal = false;
    bool m_exclusive = false;
    std::shared_ptr<FunctionAttributes> m_attributes;
};

} // namespace fdt
