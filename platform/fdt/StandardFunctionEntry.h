#pragma once
// A function that stands for one of the FDT applications (a "StandardFunction" element of the
// DTM functions document): the frame offers it in its own place for that application.

#include "fdt/ApplicationId.h"
#include "fdt/FunctionAttributes.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fdt {

class StandardFunctionEntry : public com::Object, public xml::StorableElement {
public:
    StandardFunctionEntry();

    // Never nothing (putting nothing puts application 0).
    std::shared_ptr<fdt::ApplicationId> ApplicationId() const { return m_applicationId; }
    void setApplicationId(std::shared_ptr<fdt::ApplicationId> applicationId);
    std::int32_t functionId() const { return m_functionId; }
    void setFunctionId(std::int32_t functionId) { m_functionId = functionId; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    // Nothing until one is put or loaded.
    std::shared_ptr<FunctionAttributes> Attributes() const { return m_attributes; }
    void setAttributes(std::shared_ptr<FunctionAttributes> attributes) { m_attributes = std::move(attributes); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<fdt::ApplicationId> m_applicationId;
    std::int32_t m_functionId = 0;
    std::string m_name;
    std::string m_label;
    std::shared_ptr<FunctionAttributes> m_attributes;
};

} // namespace fdt
