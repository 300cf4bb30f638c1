#pragma once
// The attribute set of a function entry or function group (an "Attributes" element of the DTM
// functions document): how the frame shows the entry in its menu. A new set is shown, enabled
// and no separator.

#include "com/Object.h"
#include "xml/StorableElement.h"

namespace fdt {

class FunctionAttributes : public com::Object, public xml::StorableElement {
public:
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool checked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The entry the frame runs when the user opens the device without choosing.
    bool defaultEntry() const { return m_default; }
    void setDefaultEntry(bool value) { m_default = value; }
    // The entry stands for a line between groups of entries.
    bool separator() const { return m_separator; }
    void setSeparator(bool separator) { m_separator = separator; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    bool m_hidden = false;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_default = false;
    bool m_separator = false;
};

} // namespace fdt
