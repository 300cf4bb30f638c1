#pragma once
// The font of a control: each control owns its own, so underlining one field (a change mark)
// never reaches another; assigning a font copies its values.

#include "com/Dispatchable.h"
#include "com/Object.h"

#include <string>

namespace ui {

class Font : public com::Object, public com::Dispatchable {
public:
    static constexpr const char* kDefaultName = "MS Sans Serif";
    static constexpr double kDefaultSize = 8.25;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Points; a size that is not positive raises 380.
    double size() const { return m_size; }
    void setSize(double size);
    bool bold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }
    bool italic() const { return m_italic; }
    void setItalic(bool italic) { m_italic = italic; }
    bool underline() const { return m_underline; }
    void setUnderline(bool underline) { m_underline = underline; }
    bool strikethrough() const { return m_strikethrough; }
    void setStrikethrough(bool strikethrough) { m_strikethrough = strikethrough; }

    void assign(const Font& other);

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    std::string m_name = kDefaultName;
    double m_size = kDefaultSize;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
};

} // namespace ui
