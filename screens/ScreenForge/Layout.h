#pragma once
// The designer's layout pane: one edit-mode screen per application, at most one of them current
// (shown, sized to the pane, heard). The current screen's events go on to the host the pane is
// placed on; on any other parent they go nowhere.

#include "ScreenForge/ExplorerDefs.h"

#include "com/Event.h"
#include "ui/UserControl.h"

#include <memory>
#include <string>
#include <vector>

namespace ScreenPlayer {
class Visualization;
}

namespace ScreenForge {

class ILayoutHost;

class Layout : public ui::UserControl {
public:
    static constexpr const char* kProgId = "ScreenForge.Layout";
    static constexpr const char* kClassId = "{3E6B0D52-8F4A-4C27-9A1E-57D2B9C04E18}";
    static constexpr const char* kVisualizationProgId = "ScreenPlayer.Visualization";

    static std::shared_ptr<Layout> create();
    std::string typeName() const override { return "Layout"; }

    // The host: the object the pane is placed on, when it offers the designer's operations.
    std::shared_ptr<ILayoutHost> host() const;

    // A hidden edit-mode screen named and keyed p_strKey; a key in use raises and adds nothing.
    std::shared_ptr<ScreenPlayer::Visualization> AddVisualization(const std::string& p_strKey,
                                                                  const std::string& p_strName);
    const std::shared_ptr<ScreenPlayer::Visualization>& Visualization() const { return m_objVisualization; }
    // Replaces the current screen as it stands: no hiding, showing or sizing.
    void setVisualization(const std::shared_ptr<ScreenPlayer::Visualization>& visualization);
    void ResetVisualization();
    // A screen of the current one's key changes nothing.
    void NewVisualization(const std::shared_ptr<ScreenPlayer::Visualization>& p_objVisualization);
    // An unknown key raises (after the current screen of that key was let go).
    void RemoveVisualization(const std::string& p_strKey);

    // The host's resource texts for the numeric Tags and tool tips of the pane's controls (the
    // screens carry none); nothing without a host.
    void LoadResStrings();

    // What a ControlNew text asks for, and the name passed on with it.
    static ObjectType nodeTypeOf(const std::string& controlName, std::string& name);
    // X and Y in the general format of a Single, in the user's locale, joined by one blank.
    static std::string positionText(float X, float Y);

private:
    Layout() = default;
    void connectResize();
    void listen();
    void fitToPane(ScreenPlayer::Visualization& visualization);

    std::shared_ptr<ScreenPlayer::Visualization> m_objVisualization;
    std::vector<com::Connection> m_events;
    com::Connection m_resize;
};

} // namespace ScreenForge
