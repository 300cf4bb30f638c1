#pragma once
// The screen control: shows one designed screen as live controls it creates by kind, one
// ControlWrapper each, relays their events through one ControlHandler and scrolls the content
// by moving ContainerFrame. It owns the relay, the wrappers and (through Controls) every
// control; wrappers hold it weakly. Layout and scrolling: Visualization_Layout.cpp.

#include "ScreenPlayer/ControlType.h"

#include "ScreenPlan/Fdt_operatingMode.h"
#include "ScreenPlan/Fdt_userLevel.h"
#include "com/Collection.h"
#include "com/Event.h"
#include "com/Variant.h"
#include "ui/UserControl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {
class DataObject;
class Frame;
class HScrollBar;
class Image;
class PictureBox;
class Timer;
class VScrollBar;
} // namespace ui

namespace ScreenPlayer {

class ControlHandler;
class ControlWrapper;

class Visualization : public ui::UserControl {
public:
    static constexpr const char* kProgId = "ScreenPlayer.Visualization";
    static constexpr const char* kClassId = "{580B4E33-83DD-47B2-8816-DD38FB3E1B13}";
    static constexpr const char* kContainerFrame = "ContainerFrame";

    static constexpr long kDispControls = 0x6803000C;
    static constexpr long kDispHwnd = 0x6803000B;
    static constexpr long kDispName = 0x6803000A;
    static constexpr long kDispEditMode = 0x68030009;
    static constexpr long kDispKey = 0x68030008;
    static constexpr long kDispTitle = 0x68030007;
    static constexpr long kDispHelpPath = 0x68030006;
    static constexpr long kDispUserLevel = 0x68030005;
    static constexpr long kDispWrappers = 0x68030004;
    static constexpr long kDispWidth = 0x68030003;
    static constexpr long kDispHeight = 0x68030002;
    static constexpr long kDispAbsoluteWidth = 0x68030001;
    static constexpr long kDispAbsoluteHeight = 0x68030000;
    static constexpr long kDispSetBackColor = 0x6003000D;
    static constexpr long kDispResetRelativePositionOfControls = 0x6003001B;
    static constexpr long kDispShow = 0x60030021;
    static constexpr long kDispNewObject = 0x60030025;
    static constexpr long kDispRemoveObject = 0x60030026;
    static constexpr long kDispMyWrapper = 0x60030027;
    static constexpr long kDispChangedZOrder = 0x60030028;
    static constexpr long kDispSelectControl = 0x6003002C;
    static constexpr long kDispMoveControl = 0x6003002F;
    static constexpr long kDispShowPosition = 0x60030030;
    static constexpr long kDispNewPositioning = 0x6003004E;
    static constexpr long kDispError = 0x6003004F;
    static constexpr long kDispOperatingMode = 0x68030050;
    static constexpr long kDispResetAllSelections = 0x6003006C;

    using WrapperCollection = com::Collection<std::shared_ptr<ControlWrapper>>;

    // Builds the fixed controls and the relay; a screen is made only this way.
    static std::shared_ptr<Visualization> create();
    ~Visualization() override;

    std::string typeName() const override;

    bool EditMode() const { return m_bEditMode; }
    // Edit mode also starts the watch of the selected control's size (ResizeTimer).
    void setEditMode(bool editMode);
    const std::string& Key() const { return m_strKey; }
    void setKey(std::string key) { m_strKey = std::move(key); }
    std::string Title() const;
    void setTitle(std::string title) { m_vTitle = com::Variant(std::move(title)); }
    std::string HelpPath() const;
    void setHelpPath(std::string path) { m_vHelpPath = com::Variant(std::move(path)); }
    ScreenPlan::Fdt_userLevel UserLevel() const { return m_eUserLevel; }
    void setUserLevel(ScreenPlan::Fdt_userLevel level) { m_eUserLevel = level; }
    ScreenPlan::Fdt_operatingMode OperatingMode() const { return m_eOperatingMode; }
    void setOperatingMode(ScreenPlan::Fdt_operatingMode mode) { m_eOperatingMode = mode; }
    const std::shared_ptr<WrapperCollection>& Wrappers();

    // Content size for a host that sizes itself around the screen; every control counts.
    float absoluteWidth() const;
    float absoluteHeight() const;

    com::Variant SetBackColor(int32_t p_lColor);
    void ResetRelativePositionOfControls();
    void Show();
    // The control of the kind in the container (a designed or tab frame; else ContainerFrame)
    // and its wrapper. A kind outside 1-8 or a name in use fails and leaves nothing behind.
    std::shared_ptr<ui::Control> newObject(const std::string& p_strName, const com::Variant& Container,
                                           ScreenPlayer::ControlType p_eControlType);
    void RemoveObject(const std::string& p_strName);
    // The wrapper that owns the control or part of the name; nothing when none does.
    std::shared_ptr<ControlWrapper> MyWrapper(const std::string& p_strName) const;
    void ChangedZOrder();
    void ShowPosition(float X, float Y) { MousePosition.raise(X, Y); }
    void Error(const std::string& p_strError) { ErrorEvent.raise(p_strError); }
    void ResetAllSelections();

    // Edit mode (Visualization_Edit.cpp).
    // Marks the control of the name (resetting every other) and scrolls it into view.
    void SelectControl(const std::string& p_strName);
    // One key step of the first selected control, then NewPositioning.
    void MoveControl(int16_t KeyCode);
    // Lays the screen out again after a change of the design and scrolls to the selected control.
    void NewPositioning();

    // The fixed parts, for the layout's readers.
    const std::shared_ptr<ui::Frame>& containerFrame() const { return m_containerFrame; }
    const std::shared_ptr<ui::HScrollBar>& hScroll() const { return m_hScroll; }
    const std::shared_ptr<ui::VScrollBar>& vScroll() const { return m_vScroll; }
    // Twips one unit of a bar stands for: 1 while the range fits the bar, more beyond 32767.
    long hScrollUnit() const { return m_hScrollUnit; }
    long vScrollUnit() const { return m_vScrollUnit; }
    const std::shared_ptr<ControlHandler>& eventHandler() const { return m_objEventHandler; }

    // A name the wrapper answers to from now on (its control, a part, a tab key).
    void indexName(const std::string& name, const std::shared_ptr<ControlWrapper>& wrapper);

    com::Event<> ReadData;
    com::Event<std::shared_ptr<ControlWrapper>&, const std::string&> PrepareSingleData;
    com::Event<const std::shared_ptr<ControlWrapper>&, const std::string&, com::Variant&> ValidateSingleData;
    com::Event<const std::shared_ptr<ControlWrapper>&, const std::string&> GetSingleData;
    com::Event<const std::string&, float, float, const std::string&> ControlNew;
    com::Event<const std::string&> ControlClick;
    com::Event<const std::string&, const std::string&> ControlMove;
    com::Event<float, float> MousePosition;
    com::Event<const std::string&> ErrorEvent; // the event Error
    com::Event<> ControlResize;

protected:
    Visualization();
    const com::DispatchTable& dispatchTable() const override;

private:
    void build();
    void connectHandlers();
    void m_objEventHandler_PrepareData(std::shared_ptr<ControlWrapper>& wrapper, const std::string& name);
    void m_objEventHandler_Click(const std::string& sourceName);
    void m_objEventHandler_Validate(const std::shared_ptr<ControlWrapper>& wrapper, const std::string& name,
                                    com::Variant& value);
    void m_objEventHandler_Scroll(const std::shared_ptr<ui::Control>& source);
    void ContainerFrame_Click();
    void dropOrphanedWrappers();

    // Edit mode (Visualization_Edit.cpp).
    void connectEditHandlers();
    std::shared_ptr<ControlWrapper> firstSelected() const;
    void ReportPointerPosition(std::shared_ptr<ui::Control> obj, float X, float Y);
    void ForwardDragOver(const std::shared_ptr<ui::Control>& Source, const std::shared_ptr<ui::Control>& Dest, float X,
                         float Y);
    void m_objEventHandler_MouseDown(const std::shared_ptr<ControlWrapper>& wrapper,
                                     const std::shared_ptr<ui::Control>& source, float x, float y,
                                     ScreenPlayer::ControlType sourceControlType);
    void dropControl(const std::string& containerKey, const std::shared_ptr<ui::Control>& source,
                     const std::shared_ptr<ui::Control>& target, float x, float y);
    void ContainerFrame_OLEDragOver(const ui::DataObject& data, int32_t& effect, float x, float y);
    void ContainerFrame_OLEDragDrop(const ui::DataObject& data, float x, float y);
    void newControl(const std::string& control, float x, float y, const std::string& parentKey);
    void ResizeTimer_Timer();

    // Layout (Visualization_Layout.cpp).
    float ContentWidth() const;
    float ContentHeight() const;
    float contentExtent(bool horizontal, bool everyControl) const;
    void LayoutScrollBars();
    void ApplyScrollOffset();

    std::shared_ptr<ControlHandler> m_objEventHandler;
    std::shared_ptr<WrapperCollection> m_colWrappers;
    bool m_bEditMode = false;
    std::string m_strKey;
    com::Variant m_vTitle;
    com::Variant m_vHelpPath;
    ScreenPlan::Fdt_userLevel m_eUserLevel = ScreenPlan::fdt_userLevel_Ndef;
    ScreenPlan::Fdt_operatingMode m_eOperatingMode = ScreenPlan::fdt_operatingMode_Ndef;
    float m_sngContentWidth = 0;
    float m_sngContentHeight = 0;
    std::weak_ptr<ui::Control> m_objResizeControl;
    int32_t m_lResizeWidth = 0;
    int32_t m_lResizeHeight = 0;
    float m_sngAppliedHScroll = 0;
    float m_sngAppliedVScroll = 0;
    long m_hScrollUnit = 1;
    long m_vScrollUnit = 1;
    // The twips each bar's range stands for.
    float m_hScrollRange = 0;
    float m_vScrollRange = 0;

    std::shared_ptr<ui::Frame> m_containerFrame;
    std::shared_ptr<ui::HScrollBar> m_hScroll;
    std::shared_ptr<ui::VScrollBar> m_vScroll;
    std::shared_ptr<ui::PictureBox> m_picScroll;
    std::shared_ptr<ui::Timer> m_resizeTimer;
    std::shared_ptr<ui::Image> m_image1;

    // Names to the wrappers that answer to them, oldest wrapper first; MyWrapper checks each.
    std::unordered_map<std::string, std::vector<std::weak_ptr<ControlWrapper>>> m_wrapperByName;
    std::unordered_map<const ControlWrapper*, uint64_t> m_wrapperOrder;
    uint64_t m_nextWrapperOrder = 0;
    std::vector<com::Connection> m_connections;
};

} // namespace ScreenPlayer
