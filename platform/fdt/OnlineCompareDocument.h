#pragma once
// The answer of an online compare (an FDT online-compare document, "DTMOnlineCompareSchema.xml"):
// its root holds either the compare result or, when the comparison could not be made, the
// communication error. OnlineCompareConverter turns it into text and back.

#include "fdt/CommunicationError.h"
#include "fdt/CompareResult.h"
#include "fdt/DocumentConverter.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

class OnlineCompareDocument : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMOnlineCompareSchema.xml";
    // The object is the root "FDT" itself.
    static constexpr const char* kElement = nullptr;

    // Nothing until one is put or loaded.
    std::shared_ptr<fdt::CompareResult> CompareResult() const { return m_result; }
    void setCompareResult(std::shared_ptr<fdt::CompareResult> result) { m_result = std::move(result); }
    std::shared_ptr<fdt::CommunicationError> CommunicationError() const { return m_error; }
    void setCommunicationError(std::shared_ptr<fdt::CommunicationError> error) { m_error = std::move(error); }

    void LoadElement(xml::Node node) override;
    // Writes the communication error when one is held (then there is no comparable result),
    // else the result; holding neither raises 91, since the document must carry one of them.
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<fdt::CompareResult> m_result;
    std::shared_ptr<fdt::CommunicationError> m_error;
};

using OnlineCompareConverter = DocumentConverter<OnlineCompareDocument>;

} // namespace fdt
