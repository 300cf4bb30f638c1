#pragma once
// One designed control of a screen with all its parts: a parameter's label, value box and
// comment, a tab strip's frames, a picture's buffer and bytes, the border boxes of edit mode.
// It applies the defaults of its kind, shows and clears selection marks and relays the events
// of its parts through the screen's relay. The screen (Visualization) creates and owns it; the
// wrapper holds the screen and the relay weakly, its parts through the screen's Controls.

#include "ScreenPlayer/ControlType.h"

#include "com/Collection.h"
#include "com/Date.h"
#include "com/Error.h"
#include "com/Event.h"
#include "com/Object.h"
#include "com/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class CheckBox;
class DataObject;
class OleDropTarget;
class ComboBox;
class CommandButton;
class Control;
class Frame;
class MonthView;
class PictureBox;
class Slider;
class TabStrip;
class TextBox;
} // namespace ui

namespace ScreenPlayer {

class ControlHandler;
class Visualization;

class ControlWrapper : public com::Object {
public:
    // Dispatch ids of the members, in the order of the interface.
    static constexpr long kDispCommandButton = 0x6803000C;
    static constexpr long kDispSelected = 0x6803000B;
    static constexpr long kDispTabStrip = 0x6803000A;
    static constexpr long kDispTabStripFrame = 0x68030009;
    static constexpr long kDispSlider = 0x68030008;
    static constexpr long kDispPictureBox = 0x68030007;
    static constexpr long kDispTextBox = 0x68030006;
    static constexpr long kDispImageBuffer = 0x68030005;
    static constexpr long kDispCheckBox = 0x68030004;
    static constexpr long kDispFrame = 0x68030003;
    static constexpr long kDispComment = 0x68030002;
    static constexpr long kDispLabel = 0x68030001;
    static constexpr long kDispControlType = 0x68030000;
    static constexpr long kDispInitTabStrip = 0x6003000D;
    static constexpr long kDispFrameForTab = 0x6003000E;
    static constexpr long kDispSetLabelDefaults = 0x6003000F;
    static constexpr long kDispSetButtonDefaults = 0x60030010;
    static constexpr long kDispSetSliderDefaults = 0x60030011;
    static constexpr long kDispSetFrameDefaults = 0x60030012;
    static constexpr long kDispSetCheckBoxDefaults = 0x60030013;
    static constexpr long kDispSetPictureBoxDefaults = 0x60030014;
    static constexpr long kDispSetTextBoxDefaults = 0x60030015;
    static constexpr long kDispAddCtrl = 0x60030016;
    static constexpr long kDispSetSelection = 0x60030017;
    static constexpr long kDispResetSelection = 0x60030018;
    static constexpr long kDispControl = 0x60030019;
    static constexpr long kDispKey = 0x6003001A;
    static constexpr long kDispResetRelativePosition = 0x6003001B;
    static constexpr long kDispPositionControls = 0x6003001C;
    static constexpr long kDispMyWrapper = 0x6003001D;
    static constexpr long kDispResize = 0x6003001E;
    static constexpr long kDispDeleteObject = 0x6003001F;
    static constexpr long kDispCopyWrapper = 0x60030020;
    static constexpr long kDispStopDragDrop = 0x6003005D;
    static constexpr long kDispStartDragDrop = 0x6003005E;
    static constexpr long kDispRestoreOldValue = 0x60030061;
    static constexpr long kDispNewValueFromSlider = 0x60030062;
    static constexpr long kDispStoreNewValue = 0x60030063;
    static constexpr long kDispPrepareTextBoxWithComboBox = 0x60030064;
    static constexpr long kDispPrepareTextBoxWithMonthView = 0x60030065;
    static constexpr long kDispSetSlider = 0x60030066;
    static constexpr long kDispMove = 0x60030067;
    static constexpr long kDispDragOver = 0x60030068;
    static constexpr long kDispMoveToContainer = 0x60030069;
    static constexpr long kDispMoveFromContainer = 0x6003006A;

    ControlWrapper();
    ~ControlWrapper() override;

    // The parts; nothing for a part the kind lacks.
    std::shared_ptr<ui::CommandButton> CommandButton() const { return m_CommandButton; }
    bool Selected() const { return m_bSelected; }
    std::shared_ptr<ui::TabStrip> tabStrip() const { return m_TabStrip; }
    std::shared_ptr<ui::Frame> TabStripFrame() const { return m_TabStripFrame; }
    std::shared_ptr<ui::Slider> Slider() const { return m_Slider; }
    std::shared_ptr<ui::PictureBox> PictureBox() const { return m_PictureBox; }
    std::shared_ptr<ui::TextBox> TextBox() const { return m_TextBox; }
    std::vector<uint8_t> ImageBuffer() const { return m_ImageBuffer; }
    void setImageBuffer(std::vector<uint8_t> bytes) { m_ImageBuffer = std::move(bytes); }
    std::shared_ptr<ui::CheckBox> CheckBox() const { return m_CheckBox; }
    std::shared_ptr<ui::Frame> frame() const { return m_Frame; }
    std::shared_ptr<ui::TextBox> Comment() const { return m_Comment; }
    std::shared_ptr<ui::TextBox> Label() const { return m_Label; }
    ScreenPlayer::ControlType ControlType() const { return m_eControlType; }
    std::shared_ptr<ui::ComboBox> comboBox() const { return m_ComboBox; }
    std::shared_ptr<ui::MonthView> monthView() const { return m_MonthView; }

    // Defaults of each kind (ControlWrapper_Defaults.cpp); a kind they do not serve ignores them,
    // but SetLabelDefaults fails without a label part.
    void InitTabStrip(const std::string& p_strKey, const std::string& p_strText);
    std::shared_ptr<ui::Frame> FrameForTab(const std::string& p_strTabKey) const;
    void SetLabelDefaults(const std::string& p_strText, float X, float Y);
    void SetButtonDefaults(const std::string& p_strText, float X, float Y);
    void SetSliderDefaults(const std::string& p_strVariable, const std::string& p_strName, int16_t p_lMax,
                           int16_t p_lMin, float X, float Y);
    void SetFrameDefaults(const std::string& p_strText, bool p_bBorder, float X, float Y);
    void SetCheckBoxDefaults(const std::string& p_strCyclicText, const std::string& p_strText, const com::Variant& X,
                             const com::Variant& Y);
    void SetPictureBoxDefaults(const std::string& p_strPath, const std::string& p_strText, float X, float Y,
                               const com::Variant& p_ImageBuffer);
    void SetTextBoxDefaults(const std::string& p_strName, const std::string& p_strLabel,
                            const std::string& p_strComment, const std::string& p_strVariable, float p_lLeft,
                            float p_lTop, float p_lHeight, float p_lWidth);

    // Take-over and selection marks (ControlWrapper_Selection.cpp).
    void AddCtrl(const std::shared_ptr<ui::Control>& p_object, const std::shared_ptr<ControlHandler>& CallBackObj,
                 const com::Variant& p_eControlType);
    void SetSelection(const std::string& p_strName);
    void ResetSelection();

    // Geometry and delete (ControlWrapper_Geometry.cpp).
    std::shared_ptr<ui::Control> Control() const;
    std::string Key() const;
    void ResetRelativePosition(float, float) {}
    void PositionControls(float, float, float, float) {}
    bool MyWrapper(const std::string& p_strName) const;
    void Resize(float p_lLeft, float p_lTop, float p_lWidth, float p_lHeight);
    bool DeleteObject(const std::string& p_strName);
    // Copies the parts' properties of a wrapper of the same kind onto this one's parts, shifted
    // between a tab's frame and another container.
    void CopyWrapper(const std::shared_ptr<ControlWrapper>& OrigWrapper);

    // Edit-mode drag, drop and moves (ControlWrapper_Drag.cpp).
    void StartDragDrop(const std::shared_ptr<ui::Control>& Source, float X, float Y,
                       ScreenPlayer::ControlType SourceControlType);
    // Reports where the dragged control would lie; moves nothing.
    void DragOver(const std::shared_ptr<ui::Control>& Source, std::shared_ptr<ui::Control> Dest, float X, float Y);
    void StopDragDrop(const std::shared_ptr<ui::Control>& Source, std::shared_ptr<ui::Control> Target, float X,
                      float Y);
    // One key step: arrows 15 twips, Page Up and Page Down 100.
    void Move(float X, float Y, int16_t KeyCode);
    void MoveToContainer(const std::shared_ptr<ui::Control>& p_objContainer);
    void MoveFromContainer(const std::shared_ptr<ui::Control>& p_objContainer);

    // Run-mode value editing (ControlWrapper_Values.cpp).
    void RestoreOldValue();
    void NewValueFromSlider(const com::Variant& Value);
    void StoreNewValue(const com::Variant& NewValue);
    // Entries from index 1 of an array whose first index is lowerBound (0 or 1; above 1 raises 9).
    void PrepareTextBoxWithComboBox(const std::vector<std::string>& p_arrComboBoxData, long lowerBound = 1);
    void PrepareTextBoxWithMonthView();
    void SetSlider(int16_t p_iNewValue);
    // Whether the slider's position is a value: one shown from the data set or the device, or the
    // user's. The position a slider starts at is its own and stands for no value, and so does the
    // one it keeps when a value it cannot show (a fraction, one beyond Min and Max) came.
    bool SliderHoldsValue() const { return m_bSliderHoldsValue; }
    // The value box's text before the user's edit.
    const std::string& oldValue() const { return m_strOldValue; }

    // The controls this wrapper made besides its main control, as they stand (for an undo).
    std::vector<std::string> partNames() const;

    // The Tag of a tab's frame.
    static constexpr const char* kTabStripFrameTag = "TabStripFrame";

private:
    friend class Visualization;

    std::shared_ptr<Visualization> screen() const;
    std::shared_ptr<ControlHandler> relay() const;
    std::shared_ptr<ControlWrapper> self() { return std::static_pointer_cast<ControlWrapper>(shared_from_this()); }

    // Event sinks (ControlWrapper_Events.cpp): assigning a part connects its handlers.
    void sinkTabStrip(std::shared_ptr<ui::TabStrip> strip);
    void sinkTabStripFrame(std::shared_ptr<ui::Frame> frame);
    void sinkPictureBox(std::shared_ptr<ui::PictureBox> picture);
    void sinkClickRelay(const std::shared_ptr<ui::Control>& part);
    // Which control a press on a part reports, and at which X.
    enum class MouseSource { Part, ValueBox, ValueBoxAtRowX };
    void sinkMouseDown(const std::shared_ptr<ui::Control>& part, MouseSource source);
    void partMouseDownOf(const std::shared_ptr<ui::Control>& part, MouseSource source, int16_t button, int16_t shift,
                         float x, float y);
    void PartMouseDown(int16_t Button, int16_t Shift, float X, float Y, const std::shared_ptr<ui::Control>& Source);
    void sinkValueBox();
    void sinkSliderScroll();
    void sinkComboBox(std::shared_ptr<ui::ComboBox> combo);
    void sinkMonthView(std::shared_ptr<ui::MonthView> view);
    void valueBoxClick();
    void valueBoxKeyPress(int16_t& keyAscii);
    void valueBoxValidate();
    void comboBoxClick();
    void monthViewDateClick(com::Date date);
    bool HasValueChooser() const;
    void tabStripClick();
    void tabFrameClick();
    void pictureResize();
    void picturePaint();
    // Loads the picture: from the bytes held, decoded in memory, else from the file at the path;
    // a failure is kept in m_pictureError.
    void LoadPictureBuffer(const std::string& path);

    // Border boxes (ControlWrapper_Selection.cpp): the slider's or frame's box keeps its control
    // 30 twips inside it; the parameter's box lays the row out inside it.
    void sinkBorderBox(const std::shared_ptr<ui::PictureBox>& box, const std::shared_ptr<ui::Control>& control);
    void sinkParameterBorderBox();
    void borderBoxPaint(const std::shared_ptr<ui::PictureBox>& box, const std::shared_ptr<ui::Control>& control);
    void borderBoxResize(const std::shared_ptr<ui::PictureBox>& box, const std::shared_ptr<ui::Control>& control);
    void parameterBorderBoxResize();
    void removeBorderBox(std::shared_ptr<ui::PictureBox>& box);

    // Drag and drop sinks and helpers (ControlWrapper_Drag.cpp).
    // How a part reports a drop: its own X, or the X in the parameter's row.
    void sinkDragDrop(const std::shared_ptr<ui::Control>& part, bool rowX = false);
    void sinkTabFrameDrops();
    void sinkOleDrops();
    void acceptDropsInEditMode(ui::OleDropTarget& target) const;
    static int32_t PaletteDropEffect(const ui::DataObject& Data);
    static bool IsTempBorder(const ui::Control& control);
    // The border boxes of a frame or a slider 30 twips outside their control; a parameter's
    // parts laid out inside its box.
    void placeBorderBoxes();
    void layoutParameterInBox();
    void shiftBy(float dx, float dy);

    std::shared_ptr<ui::TabStrip> m_TabStrip;
    std::shared_ptr<ui::Frame> m_TabStripFrame;
    std::shared_ptr<ui::CommandButton> m_CommandButton;
    std::shared_ptr<ui::CheckBox> m_CheckBox;
    std::shared_ptr<ui::Slider> m_Slider;
    std::shared_ptr<ui::PictureBox> m_TempSliderBox;
    std::shared_ptr<ui::PictureBox> m_PictureBox;
    std::shared_ptr<ui::PictureBox> m_TempPictureBox;
    std::shared_ptr<ui::TextBox> m_Label;
    std::shared_ptr<ui::TextBox> m_TextBox;
    std::shared_ptr<ui::TextBox> m_Comment;
    std::shared_ptr<ui::PictureBox> m_TempTextBox;
    std::shared_ptr<ui::ComboBox> m_ComboBox;
    std::shared_ptr<ui::MonthView> m_MonthView;
    std::shared_ptr<ui::Frame> m_Frame;
    std::shared_ptr<ui::PictureBox> m_TempFrameBox;
    std::weak_ptr<Visualization> m_objVisualization;
    std::shared_ptr<com::Collection<std::shared_ptr<ui::Frame>>> m_colTabFrames;
    bool m_bTabSetByCode = false;
    std::vector<uint8_t> m_ImageBuffer;
    std::string m_strOldValue;
    bool m_bSliderHoldsValue = false;
    std::weak_ptr<ControlHandler> m_objCallBack;
    float m_sngDragX = 0;
    float m_sngDragY = 0;
    bool m_bSelected = false;
    // The last drop was ignored (its container refused the control): no move to report.
    bool m_bDropIgnored = false;
    // The focus came into the value box since its last click or key.
    bool m_bFocusArrived = false;
    ScreenPlayer::ControlType m_eControlType = None;

    // The error of the last picture load, for SetPictureBoxDefaults to report.
    std::optional<com::Error> m_pictureError;
    std::vector<com::Connection> m_mainSink;
    std::vector<com::Connection> m_partSinks;
    std::vector<com::Connection> m_tabFrameSink;
    std::vector<com::Connection> m_boxSinks;
};

} // namespace ScreenPlayer
