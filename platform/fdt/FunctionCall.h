#pragma once
// A call of one DTM function by its id (the "FunctionCall" element of a DTM function-call
// document, "DTMFunctionCallSchema.xml"): the page the frame is asked to open, or the function
// the frame asks the DTM to carry out.

#include "fdt/DocumentConverter.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>

namespace fdt {

class FunctionCall : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMFunctionCallSchema.xml";
    static constexpr const char* kElement = "FunctionCall";

    std::int32_t functionId() const { return m_functionId; }
    void setFunctionId(std::int32_t functionId) { m_functionId = functionId; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_functionId = 0;
};

using FunctionCallConverter = DocumentConverter<FunctionCall>;

} // namespace fdt
