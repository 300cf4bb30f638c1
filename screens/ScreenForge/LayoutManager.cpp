/*
 * Creates the controls of designed screens, files them in one collection per kind, and shows,
 * selects or removes them by node key. Init has to run first, because the layout is held weakly
 * and the steps that need it raise without it. A creator such as NewLabel has newControl place the
 * object, fetches its wrapper by the control's name, sets the kind's defaults and files the
 * control. Later calls read the kind from the key and go through collectionOf. Tabs differ:
 * several keys can lead to one strip.
 */
#include "ScreenForge/LayoutManager.h"

#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Error.h"
#include "plinth/ResourceServer.h"
#include "ui/CommandButton.h"
#include "ui/Control.h"
#include "ui/Node.h"

namespace ScreenForge {
namespace {

constexpr const char* kLayoutManagerSource = "LayoutManager";
// What a new parameter's value box starts with, and the height of its row.
constexpr float kValueWidth = 1095;
constexpr float kParameterHeight = 350;
// A new slider's range.
constexpr int16_t kSliderMax = 10;
constexpr int16_t kSliderMin = 1;

} // namespace

LayoutManager::LayoutManager()
    : m_Visualizations(std::make_shared<Screens>()), m_Frames(std::make_shared<Controls>()),
      m_TextBoxes(std::make_shared<Controls>()), m_Sliders(std::make_shared<Controls>()),
      m_PictureBoxes(std::make_shared<Controls>()), m_CommandButtons(std::make_shared<Controls>()),
      m_CheckBoxes(std::make_shared<Controls>()), m_TabStrips(std::make_shared<Controls>()),
      m_Labels(std::make_shared<Controls>()) {}

LayoutManager::~LayoutManager() = default;

// A null layout clears both links. NewVisualization and SelectControl then raise, while
// resourceText just gives empty text.
void LayoutManager::Init(const std::shared_ptr<ScreenForge::Layout>& p_objLayout) {
    m_objLayout = p_objLayout;
    m_objDesigner = p_objLayout ? p_objLayout->host() : nullptr;
}

// Gives empty text when the host is gone or has no resource server, so NewParameter still runs,
// with blank captions.
std::string LayoutManager::resourceText(long id) const {
    auto designer = m_objDesigner.lock();
    if (!designer)
        return {};
    auto server = designer->ResourceServer();
    return server ? server->GetText(id, designer->ResourceBase()) : std::string();
}

void LayoutManager::NewVisualization(const std::string& p_strKey, const std::string& p_strName) {
    auto layout = com::required(m_objLayout.lock(), kLayoutManagerSource, {});
    Visualizations().Add(layout->AddVisualization(p_strKey, p_strName), p_strKey);
}

// Raises on a null screen before anything is created. The creators rely on this and afterwards
// dereference p_objVisualization without a test.
std::shared_ptr<ui::Control> LayoutManager::newControl(const Screen& visualization, const std::string& key,
                                                       const com::Variant& container, ScreenPlayer::ControlType kind) {
    return com::required(visualization, kLayoutManagerSource, {})->newObject(key, container, kind);
}

// With tabs T1 and T2 on one screen, TabStrips holds the same strip twice, once under each tab's
// key.
void LayoutManager::NewTabStrip(const std::string& p_strKey, const std::string& p_strName,
                                const Screen& p_objVisualization) {
    auto& screen = *com::required(p_objVisualization, kLayoutManagerSource, {});
    // The strip lies on the screen's container frame, whose container is the screen.
    std::shared_ptr<ui::Control> strip;
    // Strips of other screens are in the same collection, so the owner is found by climbing two
    // containers and comparing screen keys. A candidate whose second container is not a screen is
    // passed over.
    for (const auto& candidate : TabStrips()) {
        auto frame = candidate->container();
        auto host = frame ? std::dynamic_pointer_cast<ScreenPlayer::Visualization>(frame->container()) : nullptr;
        if (host && host->Key() == screen.Key()) {
            strip = candidate;
            break;
        }
    }
    if (!strip)
        strip = screen.newObject(p_strKey, com::Variant(p_objVisualization), ScreenPlayer::aTabStripControl);
    // The strip's name is used and not p_strKey, because a reused strip was created under an
    // earlier tab's key.
    auto wrapper = com::required(screen.MyWrapper(strip->name()), kLayoutManagerSource, {});
    TabStrips().Add(strip, p_strKey);
    wrapper->InitTabStrip(p_strKey, p_strName);
}

// Filing comes last, so when the wrapper is missing the call raises and Labels gets no entry for
// the key.
void LayoutManager::NewLabel(const std::string& p_strKey, const std::string& p_strText,
                             const Screen& p_objVisualization, const com::Variant& p_objContainer, float X, float Y) {
    auto control = newControl(p_objVisualization, p_strKey, p_objContainer, ScreenPlayer::aLabelControl);
    com::required(p_objVisualization->MyWrapper(control->name()), kLayoutManagerSource, {})->SetLabelDefaults(p_strText, X, Y);
    Labels().Add(control, p_strKey);
}

void LayoutManager::NewFrame(const std::string& p_strKey, const std::string& p_strName,
                             const Screen& p_objVisualization, const com::Variant& p_objContainer, float X, float Y) {
    auto control = newControl(p_objVisualization, p_strKey, p_objContainer, ScreenPlayer::aFrameControl);
    com::required(p_objVisualization->MyWrapper(control->name()), kLayoutManagerSource, {})
        ->SetFrameDefaults(p_strName, true, X, Y);
    Frames().Add(control, p_strKey);
}

void LayoutManager::NewCommandButton(const std::string& p_strKey, const std::string& p_strName,
                                     const Screen& p_objVisualization, const com::Variant& p_objContainer, float X,
                                     float Y) {
    auto control = newControl(p_objVisualization, p_strKey, p_objContainer, ScreenPlayer::aButtonControl);
    com::required(p_objVisualization->MyWrapper(control->name()), kLayoutManagerSource, {})
        ->SetButtonDefaults(p_strName, X, Y);
    CommandButtons().Add(control, p_strKey);
}

// Texts of the direct children are joined with nothing between them, so a separator has to be part
// of the text: "A;" and "B;" give "A;B;". A node without children empties the Tag.
void LayoutManager::BuildCommandButtonSequence(const std::shared_ptr<ui::Node>& p_objSequenceNode,
                                               const Screen& p_objVisualization) {
    const auto sequence = com::required(p_objSequenceNode, kLayoutManagerSource, {});
    std::string commands;
    for (const auto& command : sequence->childNodes())
        commands += command->text();
    // NewCommandButton must have run with the sequence node's key before, since the wrapper is
    // looked up by it.
    const auto wrapper = com::required(com::required(p_objVisualization, kLayoutManagerSource, {})->MyWrapper(sequence->key()),
                                       kLayoutManagerSource, {});
    com::required(wrapper->CommandButton(), kLayoutManagerSource, {})->setTag(std::move(commands));
}

void LayoutManager::NewPictureBox(const std::string& p_strKey, const std::string& p_strName,
                                  const Screen& p_objVisualization, const com::Variant& p_objContainer, float X,
                                  float Y, const com::Variant& p_ImageBuffer) {
    auto control = newControl(p_objVisualization, p_strKey, p_objContainer, ScreenPlayer::aPictureBoxControl);
    com::required(p_objVisualization->MyWrapper(control->name()), kLayoutManagerSource, {})
        ->SetPictureBoxDefaults({}, p_strName, X, Y, p_ImageBuffer);
    PictureBoxes().Add(control, p_strKey);
}

void LayoutManager::NewCheckBox(const std::string& p_strKey, const std::string& p_strName,
                                const std::string& p_strCyclicText, const Screen& p_objVisualization,
                                const com::Variant& p_objContainer, float X, float Y) {
    auto control = newControl(p_objVisualization, p_strKey, p_objContainer, ScreenPlayer::aCheckBoxControl);
    // The wrapper takes the cyclic text before the name, and both are strings, so a swap would
    // compile unnoticed.
    com::required(p_objVisualization->MyWrapper(control->name()), kLayoutManagerSource, {})
        ->SetCheckBoxDefaults(p_strCyclicText, p_strName, com::Variant(X), com::Variant(Y));
    CheckBoxes().Add(control, p_strKey);
}

void LayoutManager::NewSlider(const std::string& p_strKey, const std::string& p_strName,
                              const Screen& p_objVisualization, const com::Variant& p_objContainer, float X, float Y) {
    auto control = newControl(p_objVisualization, p_strKey, p_objContainer, ScreenPlayer::aSliderControl);
    // The upper limit goes before the lower one; both are int16_t, so the compiler would not
    // notice a swap.
    com::required(p_objVisualization->MyWrapper(control->name()), kLayoutManagerSource, {})
        ->SetSliderDefaults({}, p_strName, kSliderMax, kSliderMin, X, Y);
    Sliders().Add(control, p_strKey);
}

// The key leads to the value box alone. Label and comment are reached through its wrapper, as
// ControlProperties does.
void LayoutManager::NewParameter(const std::string& p_strKey, const std::string& p_strName,
                                 const Screen& p_objVisualization, const com::Variant& p_objContainer, float X,
                                 float Y) {
    const std::string label = resourceText(kLabelText);
    const std::string comment = resourceText(kCommentText);
    auto control = newControl(p_objVisualization, p_strKey, p_objContainer, ScreenPlayer::aTextBoxControl);
    TextBoxes().Add(control, p_strKey);
    const float width = StandardVisualizationDefs::ParameterWidth(label, comment, kValueWidth);
    com::required(p_objVisualization->MyWrapper(control->name()), kLayoutManagerSource, {})
        ->SetTextBoxDefaults(p_strName, label, comment, {}, X, Y, kParameterHeight, width);
}

// The screen is shown before the selection, because the selection goes to whatever screen the
// layout then displays. If p_strAppName is no application key the present screen stays, and with
// none shown nothing is selected.
void LayoutManager::SelectControl(const std::string& p_strControlName, const std::string& p_strAppName) {
    if (ExplorerDefs::NodeTypeOfKey(p_strAppName) == ObjectType::anApplication)
        ShowVisualization(p_strAppName);
    auto layout = com::required(m_objLayout.lock(), kLayoutManagerSource, {});
    if (p_strControlName == ExplorerDefs::kRootKey) {
        layout->ResetVisualization();
        return;
    }
    if (const auto& shown = layout->Visualization())
        shown->SelectControl(p_strControlName);
}

void LayoutManager::ShowVisualization(const std::string& p_strKey) {
    if (p_strKey == ExplorerDefs::kRootKey)
        return;
    com::required(m_objLayout.lock(), kLayoutManagerSource, {})->NewVisualization(Visualizations().Item(p_strKey));
}

// Chooses by the kind in the key without checking that the collection holds it. A new kind of
// control needs a case here, or MyControl finds nothing and RemoveControl leaves its entry behind.
LayoutManager::Controls* LayoutManager::collectionOf(const std::string& key) {
    switch (ExplorerDefs::NodeTypeOfKey(key)) {
    case ObjectType::aFrame:
        return m_Frames.get();
    case ObjectType::aParameter:
        return m_TextBoxes.get();
    case ObjectType::aSequence:
        return m_CommandButtons.get();
    case ObjectType::aCyclicOption:
        return m_CheckBoxes.get();
    case ObjectType::aSlider:
        return m_Sliders.get();
    case ObjectType::aPictureBox:
        return m_PictureBoxes.get();
    case ObjectType::aTabStrip:
        return m_TabStrips.get();
    case ObjectType::aLabel:
        return m_Labels.get();
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::Control> LayoutManager::MyControl(const std::string& p_strKey) {
    // collectionOf would give the strip shared by the screen's tabs, not a control belonging to
    // this tab.
    if (ExplorerDefs::NodeTypeOfKey(p_strKey) == ObjectType::aTabStrip)
        return nullptr;
    auto* collection = collectionOf(p_strKey);
    return collection ? collection->Item(p_strKey) : nullptr;
}

void LayoutManager::RemoveControl(const std::string& p_strKey, const Screen& p_objVisualization) {
    const ObjectType type = ExplorerDefs::NodeTypeOfKey(p_strKey);
    // A command has no control of its own, just text in its button's Tag, which
    // BuildCommandButtonSequence rebuilds.
    if (type == ObjectType::aCommand)
        return;
    // p_objVisualization is not read here and may be null. The collection lets go last, so it
    // still holds the screen while the layout removes it.
    if (type == ObjectType::anApplication) {
        com::required(m_objLayout.lock(), kLayoutManagerSource, {})->RemoveVisualization(p_strKey);
        Visualizations().Remove(p_strKey);
        return;
    }
    // For a tab this drops one entry; the strip stays filed under the keys of the screen's other
    // tabs.
    if (auto* collection = collectionOf(p_strKey))
        collection->Remove(p_strKey);
    com::required(p_objVisualization, kLayoutManagerSource, {})->RemoveObject(p_strKey);
}

} // namespace ScreenForge
