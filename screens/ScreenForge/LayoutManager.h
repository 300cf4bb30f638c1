#pragma once
// The designer's bookkeeper of the designed controls: creates them with their kind's defaults on
// the application's screen, keeps them one collection per kind keyed by node key (the control's
// name), shows and selects them, and removes them. Pane and page are held weakly.

#include "com/Collection.h"
#include "com/Object.h"
#include "com/Variant.h"

#include "ScreenPlayer/ControlType.h"

#include <memory>
#include <string>

namespace ui {
class Control;
class Node;
}

namespace ScreenPlayer {
class ControlWrapper;
class Visualization;
}

namespace ScreenForge {

class ILayoutHost;
class Layout;

class LayoutManager : public com::Object {
public:
    using Screen = std::shared_ptr<ScreenPlayer::Visualization>;
    using Screens = com::Collection<Screen>;
    using Controls = com::Collection<std::shared_ptr<ui::Control>>;

    // Resource texts of the designer: the label and comment captions of a new parameter.
    static constexpr long kLabelText = 1119;
    static constexpr long kCommentText = 1123;
    // The caption of a new cyclic-read check box.
    static constexpr const char* kCyclicText = "Cyclic";

    LayoutManager();
    ~LayoutManager() override;

    // A duplicate key on add, or a missing key on lookup, raises.
    Screens& Visualizations() { return *m_Visualizations; }
    Controls& Frames() { return *m_Frames; }
    Controls& TextBoxes() { return *m_TextBoxes; }
    Controls& Sliders() { return *m_Sliders; }
    Controls& PictureBoxes() { return *m_PictureBoxes; }
    Controls& CommandButtons() { return *m_CommandButtons; }
    Controls& CheckBoxes() { return *m_CheckBoxes; }
    Controls& TabStrips() { return *m_TabStrips; }
    Controls& Labels() { return *m_Labels; }

    std::shared_ptr<ScreenForge::Layout> Layout() const { return m_objLayout.lock(); }
    // Keeps the pane and the host it is placed on (none when its parent is no host).
    void Init(const std::shared_ptr<ScreenForge::Layout>& p_objLayout);

    void NewVisualization(const std::string& p_strKey, const std::string& p_strName);
    // One strip per screen: the first tab makes it, each further tab joins it.
    void NewTabStrip(const std::string& p_strKey, const std::string& p_strName, const Screen& p_objVisualization);
    // The container is a designed frame or tab frame; anything else stands for the screen itself.
    void NewLabel(const std::string& p_strKey, const std::string& p_strText, const Screen& p_objVisualization,
                  const com::Variant& p_objContainer, float X, float Y);
    void NewFrame(const std::string& p_strKey, const std::string& p_strName, const Screen& p_objVisualization,
                  const com::Variant& p_objContainer, float X, float Y);
    void NewCommandButton(const std::string& p_strKey, const std::string& p_strName, const Screen& p_objVisualization,
                          const com::Variant& p_objContainer, float X, float Y);
    void NewPictureBox(const std::string& p_strKey, const std::string& p_strName, const Screen& p_objVisualization,
                       const com::Variant& p_objContainer, float X, float Y, const com::Variant& p_ImageBuffer);
    void NewCheckBox(const std::string& p_strKey, const std::string& p_strName, const std::string& p_strCyclicText,
                     const Screen& p_objVisualization, const com::Variant& p_objContainer, float X, float Y);
    void NewSlider(const std::string& p_strKey, const std::string& p_strName, const Screen& p_objVisualization,
                   const com::Variant& p_objContainer, float X, float Y);
    // Label, value box and comment; the value box is what TextBoxes keeps.
    void NewParameter(const std::string& p_strKey, const std::string& p_strName, const Screen& p_objVisualization,
                      const com::Variant& p_objContainer, float X, float Y);

    // The sequence's button takes the texts of the sequence node's children, in tree order, as its Tag.
    void BuildCommandButtonSequence(const std::shared_ptr<ui::Node>& p_objSequenceNode,
                                    const Screen& p_objVisualization);

    // Shows the application's screen and selects the control; the root key shows no screen.
    void SelectControl(const std::string& p_strControlName, const std::string& p_strAppName);
    // An application key not in Visualizations raises.
    void ShowVisualization(const std::string& p_strKey);
    // Nothing for root, application, command and tab keys.
    std::shared_ptr<ui::Control> MyControl(const std::string& p_strKey);
    // An application key takes its whole screen; a command key changes nothing.
    void RemoveControl(const std::string& p_strKey, const Screen& p_objVisualization);

    // The property rows of a node: the two column headers, then name and value of each row
    // (unkeyed, from 1; a slider's limits as numbers). Never raises; a missing control leaves
    // rows out.
    std::shared_ptr<com::Collection<com::Variant>> ControlProperties(const std::shared_ptr<ui::Node>& TreeNode);
    // Makes the copy look like its source and keeps it inside its container. Never raises.
    void CopyControlProperties(const std::string& p_strKey, const std::string& p_strCopyKey,
                               const std::string& p_strAppKey, const std::string& p_strCopyAppKey);

private:
    std::shared_ptr<ui::Control> newControl(const Screen& visualization, const std::string& key,
                                            const com::Variant& container, ScreenPlayer::ControlType kind);
    // The collection of a key's kind; none for root, application and command keys.
    Controls* collectionOf(const std::string& key);
    std::string resourceText(long id) const;
    // True when the control's container is other or lies in one of other's containers (by name).
    bool ContainerEncloses(const std::shared_ptr<ui::Control>& control, std::shared_ptr<ui::Control> other) const;
    // Out of the container's frame chain into screen coordinates, or back into a chain.
    void MoveOutOfContainers(const std::shared_ptr<ui::Control>& control, std::shared_ptr<ui::Control> container);
    void MoveIntoContainers(const std::shared_ptr<ui::Control>& control, std::shared_ptr<ui::Control> container);
    void moveThroughContainers(const std::shared_ptr<ui::Control>& control, std::shared_ptr<ui::Control> container,
                               bool outward);
    std::shared_ptr<ScreenPlayer::ControlWrapper> wrapperOf(const std::string& name);

    std::weak_ptr<ScreenForge::Layout> m_objLayout;
    std::weak_ptr<ILayoutHost> m_objDesigner;
    std::shared_ptr<Screens> m_Visualizations;
    std::shared_ptr<Controls> m_Frames;
    std::shared_ptr<Controls> m_TextBoxes;
    std::shared_ptr<Controls> m_Sliders;
    std::shared_ptr<Controls> m_PictureBoxes;
    std::shared_ptr<Controls> m_CommandButtons;
    std::shared_ptr<Controls> m_CheckBoxes;
    std::shared_ptr<Controls> m_TabStrips;
    std::shared_ptr<Controls> m_Labels;
};

} // namespace ScreenForge
