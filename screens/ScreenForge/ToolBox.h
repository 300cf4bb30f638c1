#pragma once
// The designer's palette of control kinds. Each item starts an OLE drag on a left press whose
// only data is the text naming its kind; the screen the user drops it on asks the designer for a
// new control. The palette never learns where an item went. When the box is smaller than its
// items it shows scroll bars and shifts the items by their values. It finds the designer's texts
// through the object it is placed on and keeps no reference to it.

#include "com/Event.h"
#include "ui/UserControl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class CommandButton;
class Frame;
class HScrollBar;
class Label;
class PictureBox;
class TabStrip;
class TextBox;
class VScrollBar;
} // namespace ui

namespace ScreenForge {

class ToolBox : public ui::UserControl {
public:
    static constexpr const char* kProgId = "ScreenForge.ToolBox";
    static constexpr const char* kClassId = "{8C41E2A7-5B3D-4F06-A9C8-1D7E3B6F2A94}";

    static std::shared_ptr<ToolBox> create();
    std::string typeName() const override { return "ToolBox"; }

    int32_t hwnd() const { return hWnd(); }
    // The designer's texts for the numeric Tags and tool tips of the palette; every error ignored.
    void LoadResStrings();

    // The palette items, as placed on the form.
    std::shared_ptr<ui::CommandButton> CommandButton;
    std::shared_ptr<ui::Label> Label;
    std::shared_ptr<ui::TextBox> TextBox;
    std::shared_ptr<ui::Label> Comment;
    std::shared_ptr<ui::Frame> Frame;
    std::shared_ptr<ui::Label> SingleLabel;
    std::shared_ptr<ui::PictureBox> PictureBox;
    std::shared_ptr<ui::TabStrip> TabStrip;
    // The scroll parts, placed by the resize rule.
    std::shared_ptr<ui::HScrollBar> HScroll;
    std::shared_ptr<ui::VScrollBar> VScroll;
    std::shared_ptr<ui::PictureBox> PicScroll;

private:
    ToolBox() = default;
    void build();
    void connectHandlers();

    float ContentWidth();
    float ContentHeight();
    float MeasureContentWidth() const;
    float MeasureContentHeight() const;
    void ScrollContents();
    void UserControl_Resize();
    void UserControl_Show();
    // A press on a palette control: a left one drags the item's control.
    void Item_MouseDown(ui::Control& dragged, int16_t button);

    float m_sngContentWidth = 0;
    float m_sngContentHeight = 0;
    // The scroll values ScrollContents applied last: horizontal, vertical.
    float m_sngScrollPosition[2] = {0, 0};
    std::vector<com::Connection> m_connections;
};

} // namespace ScreenForge
