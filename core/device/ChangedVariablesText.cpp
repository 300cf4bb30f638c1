#include "core/device/ChangedVariablesText.h"

#include "fdt/VariablesConverter.h"

namespace PandevDtm {

const std::string& ChangedVariablesText::text() const {
    if (!m_text) {
        std::string rendered;
        fdt::VariablesConverter converter;
        if (!converter.Write(m_document, rendered))
            rendered.clear();
        m_text = std::move(rendered);
    }
    return *m_text;
}

} // namespace PandevDtm
