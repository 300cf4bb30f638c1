#pragma once
// The phase of work for which the frame asks a DTM for its functions (the "OperationPhase"
// element of an FDT operation-phase document, "FDTOperationPhaseSchema.xml").

#include "fdt/DocumentConverter.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>

namespace fdt {

class OperationPhase : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "FDTOperationPhaseSchema.xml";
    static constexpr const char* kElement = "OperationPhase";

    // 0 when the document names none.
    std::int32_t operationPhase() const { return m_operationPhase; }
    void setOperationPhase(std::int32_t operationPhase) { m_operationPhase = operationPhase; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_operationPhase = 0;
};

using OperationPhaseConverter = DocumentConverter<OperationPhase>;

} // namespace fdt
