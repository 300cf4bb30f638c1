/*
 * Maps a screen's fields to XML and to dispatch, and converts its two enumerations between text
 * and number. The text form is what the object holds, and the converters run on each typed read or
 * put. A dispatch caller thus sees userLevel as a number, while the XML layout works on the text,
 * such as "operator". Both tables are static and serve all screens.
 */
#include "ScreenPlan/CXML_Application.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "com/Conversions.h"
#include "common/EnumTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

namespace {
// Texts compare exactly, case included; anything else reads as 0.
const models::EnumTable kUserLevels{{fdt_observer, "observer"},
                                     {fdt_operator, "operator"},
                                     {fdt_maintenance, "maintenance"},
                                     {fdt_planningEngineer, "planningEngineer"}};
const models::EnumTable kOperatingModes{
    {fdt_offline, "offline"}, {fdt_online, "online"}, {fdt_offAndOnline, "offAndOnline"}};
}  // namespace

Fdt_userLevel CXML_Application::UserLevelFromText(const std::string& text)
{
    // The text "operator" gives fdt_operator; "Operator" fits no row and comes out as 0 cast to
    // the enum.
    return static_cast<Fdt_userLevel>(kUserLevels.fromText(text));
}

std::string CXML_Application::UserLevelToText(Fdt_userLevel value)
{
    return kUserLevels.toText(value);
}

Fdt_operatingMode CXML_Application::OperatingModeFromText(const std::string& text)
{
    return static_cast<Fdt_operatingMode>(kOperatingModes.fromText(text));
}

std::string CXML_Application::OperatingModeToText(Fdt_operatingMode value)
{
    return kOperatingModes.toText(value);
}

const models::ElementLayout& CXML_Application::layout() const
{
    // The third text, "online", is spelt as in kOperatingModes; another spelling held in
    // m_operatingMode would read as 0.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Application>()
        .attribute<&CXML_Application::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Application::m_name>("name", "string")
        .attribute<&CXML_Application::m_userLevel>("userLevel", "enumeration")
        .attribute<&CXML_Application::m_operatingMode>("operatingMode", "enumeration", "online")
        .attribute<&CXML_Application::m_functionId>("functionId", "i4")
        .attribute<&CXML_Application::m_text>("text", "string")
        .attribute<&CXML_Application::m_path>("path", "string")
        .children<&CXML_Application::m_Control>("Control")
        .children<&CXML_Application::m_TabStrip>("TabStrip")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Application::dispatchTable() const
{
    // userLevel and operatingMode are written out as properties because a plain attribute entry
    // would bind to the held text instead of the typed accessors.
    static const com::DispatchTable table = detail::MemberTable<CXML_Application>()
        .attribute<&CXML_Application::m_nodeId>("nodeId")
        .attribute<&CXML_Application::m_name>("name")
        .property(
            "userLevel", [](CXML_Application& self) { return com::Variant(static_cast<int32_t>(self.userLevel())); },
            [](CXML_Application& self, const com::Variant& value) {
                // The cast checks nothing, so a number without a row in kUserLevels goes on to the
                // setter and is held as the empty text.
                self.userLevel(static_cast<Fdt_userLevel>(com::CLng(value)));
            })
        .property(
            "operatingMode",
            [](CXML_Application& self) { return com::Variant(static_cast<int32_t>(self.operatingMode())); },
            [](CXML_Application& self, const com::Variant& value) {
                self.operatingMode(static_cast<Fdt_operatingMode>(com::CLng(value)));
            })
        .attribute<&CXML_Application::m_functionId>("functionId")
        .attribute<&CXML_Application::m_text>("text")
        .attribute<&CXML_Application::m_path>("path")
        .single<&CXML_Application::m_Control>("Control")
        .list<&CXML_Application::m_TabStrip>("TabStrip")
        .build();
    return table;
}

}  // namespace ScreenPlan
