#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ScreenPlan/CXML_Control.h"
#include "ScreenPlan/CXML_TabStrip.h"
#include "ScreenPlan/Fdt_operatingMode.h"
#include "ScreenPlan/Fdt_userLevel.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// One designed screen: its identity as an FDT function, its title, its help file and its
// controls, held in one Control or in its tabs. The enumerations are held as their texts: a
// text outside the table reads as 0 and is written back as it stands; a put of any value is
// taken, one outside the table as the empty text.
class CXML_Application : public models::Element, public com::Dispatchable {
public:
    using TabStripList = models::Children<CXML_TabStrip>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    Fdt_userLevel userLevel() const { return UserLevelFromText(m_userLevel.value); }
    Fdt_operatingMode operatingMode() const { return OperatingModeFromText(m_operatingMode.value); }
    int32_t functionId() const { return m_functionId.value; }
    const std::string& text() const { return m_text.value; }
    const std::string& path() const { return m_path.value; }
    std::shared_ptr<CXML_Control> Control() { return m_Control.single(); }
    const TabStripList& TabStrip() { return m_TabStrip.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void userLevel(Fdt_userLevel value) { m_userLevel.put(UserLevelToText(value)); }
    void operatingMode(Fdt_operatingMode value) { m_operatingMode.put(OperatingModeToText(value)); }
    void functionId(int32_t value) { m_functionId.put(value); }
    void text(std::string value) { m_text.put(std::move(value)); }
    void path(std::string value) { m_path.put(std::move(value)); }
    void Control(std::shared_ptr<CXML_Control> value) { m_Control.putSingle(std::move(value)); }
    void TabStrip(TabStripList value) { m_TabStrip.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    static Fdt_userLevel UserLevelFromText(const std::string& text);
    static std::string UserLevelToText(Fdt_userLevel value);
    static Fdt_operatingMode OperatingModeFromText(const std::string& text);
    static std::string OperatingModeToText(Fdt_operatingMode value);

    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_userLevel;  // the text as read or put
    models::TextAttribute m_operatingMode;  // the text as read or put
    models::Int32Attribute m_functionId;
    models::TextAttribute m_text;
    models::TextAttribute m_path;
    models::Children<CXML_Control> m_Control;
    models::Children<CXML_TabStrip> m_TabStrip;
};

}  // namespace ScreenPlan
