/*
 * Builds explorer nodes, and the controls on their screens, from a parsed screen description.
 * LoadLayoutDocument parses the text, turns down a document with unplaced elements and then runs
 * the ImportElement overloads from the device through applications, tabs and controls to the
 * commands of buttons. Each overload makes the node first, because the node's key is what finds
 * the screen or the control wrapper afterwards. The steps run through buildStep, which keeps the
 * first failure in m_sFailure and lets the siblings go on; that text finally decides whether the
 * new applications or the replaced ones are deleted.
 */
#include "ScreenForge/LayoutDocument.h"

#include "ScreenForge/CommandArguments.h"
#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/ScreenPlayerAPIs.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlan/CXML_Application.h"
#include "ScreenPlan/CXML_Button.h"
#include "ScreenPlan/CXML_CheckBox.h"
#include "ScreenPlan/CXML_Control.h"
#include "ScreenPlan/CXML_Device.h"
#include "ScreenPlan/CXML_Frame.h"
#include "ScreenPlan/CXML_Parameter.h"
#include "ScreenPlan/CXML_PictureBox.h"
#include "ScreenPlan/CXML_SingleLabel.h"
#include "ScreenPlan/CXML_Slider.h"
#include "ScreenPlan/CXML_TabStrip.h"

#include "com/Error.h"
#include "ui/Node.h"
#include "ui/TextBox.h"

#include <algorithm>
#include <vector>

namespace ScreenForge {
namespace {

constexpr const char* kLayoutDocumentSource = "LayoutDocument";

// The name of the first element of the set, or of what a frame of it holds, that has no
// proportions; empty when every one has them.
std::string firstUnplaced(ScreenPlan::CXML_Control& controls) {
    std::string name;
    // The test for an empty name makes the first hit stick: later elements and later kinds no
    // longer overwrite it.
    const auto check = [&](const auto& elements) {
        for (const auto& element : *elements)
            if (name.empty() && !element->Proportions())
                name = element->name();
    };
    check(controls.Frame());
    check(controls.SingleLabel());
    check(controls.Button());
    check(controls.PictureBox());
    check(controls.Parameter());
    check(controls.CheckBox());
    check(controls.Slider());
    // Frames are entered only after the whole set was checked, so an element missing its
    // proportions at this level is reported before one nested deeper.
    for (const auto& frame : *controls.Frame())
        if (const auto content = frame->Control(); name.empty() && content)
            name = firstUnplaced(*content);
    return name;
}

bool holdsTitle(const std::vector<std::shared_ptr<ui::Node>>& applications, std::string_view text) {
    return std::any_of(applications.begin(), applications.end(),
                       [text](const auto& application) { return application->text() == text; });
}

} // namespace

// Stops at the first application with a gap. Its own controls are searched before those on its
// tabs, and the text names the element and the application, not the tab.
std::string LayoutDocument::UnplacedElementText(ScreenPlan::CXML_Device& device) {
    for (const auto& application : *device.Application()) {
        std::string name;
        if (const auto controls = application->Control())
            name = firstUnplaced(*controls);
        for (const auto& tab : *application->TabStrip())
            if (const auto controls = tab->Control(); name.empty() && controls)
                name = firstUnplaced(*controls);
        if (!name.empty())
            return "The element '" + name + "' of the application '" + application->name() +
                   "' has no Proportions: the designer cannot place it, nor keep what it holds.";
    }
    return {};
}

// Raises when either manager is null. Load and save both construct the object inside com::trap, so
// the caller gets this as an error text.
LayoutDocument::LayoutDocument(std::shared_ptr<ExplorerManager> explorer, std::shared_ptr<LayoutManager> layout)
    : m_objExplorer(com::required(std::move(explorer), kLayoutDocumentSource, "No explorer")),
      m_objLayout(com::required(std::move(layout), kLayoutDocumentSource, "No layout manager")) {}

std::string LayoutDocument::LoadLayoutDocument(std::string_view xmlText,
                                               const std::shared_ptr<xml::SchemaCache>& schemaCache,
                                               const std::shared_ptr<ExplorerManager>& explorer,
                                               const std::shared_ptr<LayoutManager>& layout, bool importMode,
                                               const std::string& rootName) {
    std::string error;
    // Raised errors are caught here and handed back as text, while the plain returns inside leave
    // the text they have set in error.
    auto failure = com::trap([&] {
        LayoutDocument document(explorer, layout);
        ScreenPlan::CXMLLoad loader;
        std::shared_ptr<ScreenPlan::CXML_Device> device;
        if (!loader.LoadXML(xmlText, device, schemaCache)) {
            error = loader.errorString();
            return;
        }
        // Checked before the tree is touched, so a refusal here needs nothing undone.
        error = UnplacedElementText(*device);
        if (!error.empty())
            return;
        // The document is built beside the design it replaces, which goes only once all of it
        // stands: a load that cannot build it whole leaves the design as it was.
        document.m_bReplacing = !importMode;
        // A load makes the root when there is none yet. An import does not, and without a root the
        // check below raises.
        auto root = explorer->root();
        if (!root && !importMode)
            root = explorer->NewRoot(rootName);
        com::required(root, kLayoutDocumentSource, "The tree has no root");
        // A copy of the children taken before anything is built, so it lists just the old
        // applications. For an import it is empty and the deleting loop further down does nothing.
        const auto replaced = importMode ? std::vector<NodePtr>{} : root->childNodes();
        document.ImportElement(device, root);
        // Takes back what this run built. Each deletion stands on its own, so one that fails does
        // not leave the remaining new applications in the tree.
        if (!document.m_sFailure.empty()) {
            for (const auto& application : document.m_colApplications)
                com::resumeNext([&] { explorer->DeleteNode(application); });
            error = kNotBuiltText + document.m_sFailure;
            return;
        }
        // Reached only when every step succeeded; from here on the old design is given up.
        for (const auto& application : replaced)
            explorer->DeleteNode(application);
        // Covers a root that was there before the load; one made by NewRoot above already got this
        // name.
        if (!importMode && !rootName.empty())
            root->setText(rootName);
        // A warning more than a failure: the applications stay in the tree with both their
        // controls and their tabs, and in a load the old design is already gone. A returned text
        // therefore does not always mean that nothing changed.
        if (document.m_bSyntaxError)
            error = kSyntaxErrorText;
    });
    if (failure)
        error = failure->description();
    return error;
}

// Runs one step and tells whether it got through. A failure without description is kept as its
// number, because an empty m_sFailure counts as success in LoadLayoutDocument. Steps nest: a
// failure inside an inner step is caught there, so the outer step carries on and returns true, and
// only m_sFailure still tells of it.
bool LayoutDocument::buildStep(const std::function<void()>& step) {
    const auto failure = com::trap(step);
    if (failure && m_sFailure.empty())
        m_sFailure = failure->description().empty() ? std::to_string(failure->number()) : failure->description();
    return !failure;
}

// Adds one node per application under the parent, with its screen settings, controls and tabs. The
// node has a step of its own around everything else: if it cannot be made, nothing below it is
// tried.
void LayoutDocument::ImportElement(const std::shared_ptr<ScreenPlan::CXML_Device>& source, const NodePtr& parent) {
    const auto applications = source->Application();
    for (const auto& application : *applications) {
        buildStep([&] {
            const std::string key = m_objExplorer->NewKey(ObjectType::anApplication);
            // With two applications titled "Pump" in a loaded document, the first stays "Pump" and
            // the second becomes "Pump/Import " followed by its key. An import compares with the
            // children of the parent instead, so the titles already in the design count too.
            std::string text = application->text();
            // Two applications of one title stay apart in the tree. In a load the design being
            // replaced still hangs under the root: only this document's titles count.
            if (m_bReplacing ? holdsTitle(m_colApplications, text) : ExplorerDefs::HasChildWithText(*parent, text))
                text += "/Import " + key;
            const auto node = m_objExplorer->NewNode(ObjectType::anApplication, parent, ExplorerManager::kChild, key,
                                                     text, 0, 0);
            // Recorded before the settings and the content are tried; LoadLayoutDocument can then
            // delete the application even if one of those fails.
            m_colApplications.push_back(node);
            // A step apart from the content: when the settings fail, the controls are still tried,
            // though the load as a whole is then undone.
            buildStep([&] {
                const auto& screen = m_objLayout->Visualizations().Item(key);
                screen->setUserLevel(application->userLevel());
                screen->setOperatingMode(application->operatingMode());
                screen->setHelpPath(application->path());
            });
            const auto control = application->Control();
            // Only noted here; both the controls and the tabs are still imported below.
            if (control && application->TabStrip()->Count() > 0)
                m_bSyntaxError = true;
            if (control)
                buildStep([&] { ImportElement(control, node); });
            buildStep([&] { ImportElement(application, node); });
        });
    }
}

void LayoutDocument::ImportElement(const std::shared_ptr<ScreenPlan::CXML_Application>& source, const NodePtr& parent) {
    const auto tabs = source->TabStrip();
    for (const auto& tab : *tabs) {
        buildStep([&] {
            const std::string key = m_objExplorer->NewKey(ObjectType::aTabStrip);
            const auto node =
                m_objExplorer->NewNode(ObjectType::aTabStrip, parent, ExplorerManager::kChild, key, tab->text(), 0, 0);
            // The tab's node becomes the parent, but the controls land on the screen of the
            // application above it, because the screen is looked up through myApplication.
            if (const auto control = tab->Control())
                ImportElement(control, node);
        });
    }
}

// Goes through the set kind by kind, frames first and sliders last, so nodes of one parent are
// added grouped by kind and not in a mixed order from the document. What a frame holds is imported
// while that frame is set up, before the next frame is begun.
void LayoutDocument::ImportElement(const std::shared_ptr<ScreenPlan::CXML_Control>& source, const NodePtr& parent) {
    // Each element: its node under the parent, then its control set up through its wrapper.
    const auto each = [&](const auto& elements, ObjectType type, auto&& setUp) {
        for (const auto& element : *elements) {
            buildStep([&] {
                const std::string key = m_objExplorer->NewKey(type);
                const auto node = m_objExplorer->NewNode(type, parent, ExplorerManager::kChild, key, element->text(), 0, 0);
                // Asked of the node and not of the parent, which may be a tab or a frame; the
                // screen is always found by the application's key.
                const auto application = com::required(m_objExplorer->myApplication(node), kLayoutDocumentSource, {});
                const auto wrapper = com::required(m_objLayout->Visualizations().Item(application->key())->MyWrapper(key),
                                                   kLayoutDocumentSource, "No control " + key);
                // UnplacedElementText has already turned such documents away; this keeps the
                // dereference below valid in itself.
                const auto proportions = com::required(element->Proportions(), kLayoutDocumentSource, "No proportions");
                setUp(element, *wrapper, *proportions, node);
            });
        }
    };
    // The defaults calls place a control but, text boxes apart, take no size, so the size is set
    // on the control afterwards.
    const auto size = [](const std::shared_ptr<ui::Control>& control, const ScreenPlan::CXML_Proportions& p) {
        control->setWidth(static_cast<float>(p.width()));
        control->setHeight(static_cast<float>(p.height()));
    };
    const auto left = [](const ScreenPlan::CXML_Proportions& p) { return static_cast<float>(p.left()); };
    const auto top = [](const ScreenPlan::CXML_Proportions& p) { return static_cast<float>(p.top()); };

    each(source->Frame(), ObjectType::aFrame, [&](const auto& frame, auto& wrapper, auto& p, const NodePtr& node) {
        wrapper.SetFrameDefaults(frame->text(), frame->border(), left(p), top(p));
        size(wrapper.Control(), p);
        // Recursion with the frame's node as parent; frames within frames go the same way to any
        // depth.
        if (const auto content = frame->Control())
            ImportElement(content, node);
    });
    each(source->SingleLabel(), ObjectType::aLabel, [&](const auto& label, auto& wrapper, auto& p, const NodePtr&) {
        wrapper.SetLabelDefaults(label->text(), left(p), top(p));
        size(wrapper.Label(), p);
    });
    each(source->Button(), ObjectType::aSequence, [&](const auto& button, auto& wrapper, auto& p, const NodePtr& node) {
        wrapper.SetButtonDefaults(button->text(), left(p), top(p));
        size(wrapper.Control(), p);
        // The commands hang under the button's node in the tree and have no control of their own
        // on the screen.
        ImportElement(button, node);
    });
    each(source->PictureBox(), ObjectType::aPictureBox, [&](const auto& picture, auto& wrapper, auto& p, const NodePtr&) {
        // The buffer starts as a single zero byte and is replaced when the picture has a File
        // element, so the wrapper gets a byte array in the first case as well.
        com::Variant image(std::vector<uint8_t>{0});
        if (const auto file = picture->File())
            image = file->data();
        wrapper.SetPictureBoxDefaults(picture->path(), picture->text(), left(p), top(p), image);
        size(wrapper.Control(), p);
    });
    each(source->Parameter(), ObjectType::aParameter, [&](const auto& parameter, auto& wrapper, auto& p, const NodePtr&) {
        const auto label = parameter->Label();
        const auto comment = parameter->Comment();
        const auto variable = parameter->TextBox();
        // Absent parts become empty texts instead of failing the step. Size goes in with this
        // call, height before width, so the size helper is not used here.
        wrapper.SetTextBoxDefaults(parameter->text(), label ? label->text() : std::string(),
                                   comment ? comment->text() : std::string(),
                                   variable ? variable->text() : std::string(), left(p), top(p),
                                   static_cast<float>(p.height()), static_cast<float>(p.width()));
    });
    // Check boxes and sliders too, so a load and save keeps them.
    each(source->CheckBox(), ObjectType::aCyclicOption, [&](const auto& check, auto& wrapper, auto& p, const NodePtr&) {
        wrapper.SetCheckBoxDefaults(LayoutManager::kCyclicText, check->text(), com::Variant(left(p)),
                                    com::Variant(top(p)));
        size(wrapper.Control(), p);
    });
    each(source->Slider(), ObjectType::aSlider, [&](const auto& slider, auto& wrapper, auto& p, const NodePtr&) {
        // The maximum is passed before the minimum.
        wrapper.SetSliderDefaults(slider->variable(), slider->text(), slider->max(), slider->min(), left(p), top(p));
        size(wrapper.Control(), p);
    });
}

void LayoutDocument::ImportElement(const std::shared_ptr<ScreenPlan::CXML_Button>& source, const NodePtr& parent) {
    const auto commands = source->Commands();
    for (const auto& command : *commands) {
        buildStep([&] {
            const std::string key = m_objExplorer->NewKey(ObjectType::aCommand);
            // Number and extension are packed into the node's text. ExportNode reads them back
            // with FirstWord and NumberInParentheses, so a change to this text has to suit both of
            // those.
            const std::string text =
                StandardVisualizationDefs::TextWithNumber(std::to_string(command->number()), command->extension());
            const auto node = m_objExplorer->NewNode(ObjectType::aCommand, parent, ExplorerManager::kChild, key, text, 0, 0);
            CommandArguments arguments;
            const auto parameters = command->CmdParam();
            for (const auto& parameter : *parameters)
                arguments.append(parameter->text(), parameter->value());
            // The tag is where the arguments live in the design; ExportNode restores them from it
            // with CommandArguments::fromTag.
            node->setTag(arguments.tag());
        });
    }
}

// Cuts from the end and measures the whole remaining text again each time, as widths differ from
// character to character. A text exactly as wide as the column is kept, and the empty text ends
// the loop even if the column had no width.
std::string LayoutDocument::FitLabelText(std::string& text) {
    const int32_t column = StandardVisualizationDefs::StandardLabelWidth();
    while (!text.empty() && ScreenPlayerAPIs::TextWidthInTwips(text) > column)
        text.pop_back();
    return text;
}

// Takes out the space character alone, wherever it stands: "a b  c" gives "abc", while tabs and
// line ends stay.
std::string LayoutDocument::RemoveBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

} // namespace ScreenForge
