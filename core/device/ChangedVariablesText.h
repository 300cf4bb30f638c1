#pragma once
// The text of a list's change document, rendered the first time a listener takes it and kept for
// the others: most changes are heard only by listeners that read the document object, and the
// text would be rendered for nobody.

#include "fdt/VariablesDocument.h"

#include <memory>
#include <optional>
#include <string>

namespace PandevDtm {

class ChangedVariablesText {
public:
    explicit ChangedVariablesText(std::shared_ptr<fdt::VariablesDocument> document) : m_document(std::move(document)) {}
    ChangedVariablesText(const ChangedVariablesText&) = delete;
    ChangedVariablesText& operator=(const ChangedVariablesText&) = delete;

    // The document as the variables converter writes it; empty if it cannot be written.
    const std::string& text() const;
    // A listener written for the text takes it as one.
    operator const std::string&() const { return text(); }

private:
    std::shared_ptr<fdt::VariablesDocument> m_document;
    mutable std::optional<std::string> m_text;
};

} // namespace PandevDtm
