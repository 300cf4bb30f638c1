/*
 * Walks the explorer tree from the root down and builds the element tree that CXMLLoad turns into
 * text. ExportNodeTree calls ExportNode for a node, which makes the element, adds it to the
 * parent's element and returns it as the parent for the node's children. Positions, sizes and most
 * settings come from the screens and controls that the layout manager finds by the node's key, so
 * tree and controls have to agree on their keys. A raised error ends the walk, and
 * SaveLayoutDocument returns its description with an empty text.
 */
#include "ScreenForge/LayoutDocument.h"

#include "ScreenForge/CommandArguments.h"
#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "ScreenPlan/CXMLLoad.h"

#include "core/dtm/FunctionPages.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Node.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

#include <cmath>
#include <limits>

namespace ScreenForge {
namespace {

using namespace ScreenPlan;

constexpr const char* kLayoutDocumentExportSource = "LayoutDocument";
constexpr int32_t kFirstFunctionId = 1000;

// The Control of an application, tab or frame element, made on first need.
std::shared_ptr<CXML_Control> controlOf(const std::shared_ptr<models::Element>& parent) {
    // An existing Control is reused, so siblings gather in one set. A new one is attached at once,
    // which also makes a non-null Control the sign that an application has had a control exported;
    // the tab case in ExportNode relies on that.
    const auto make = [](auto& element) {
        auto control = element.Control();
        if (!control) {
            control = std::make_shared<CXML_Control>();
            element.Control(control);
        }
        return control;
    };
    if (const auto application = std::dynamic_pointer_cast<CXML_Application>(parent))
        return make(*application);
    if (const auto tab = std::dynamic_pointer_cast<CXML_TabStrip>(parent))
        return make(*tab);
    if (const auto frame = std::dynamic_pointer_cast<CXML_Frame>(parent))
        return make(*frame);
    // Reached for a null parent too, and for one that cannot hold controls, such as a button.
    com::raise(com::err::ObjectNotSet, kLayoutDocumentExportSource, "No container element");
}

// The parent element as the one type that may hold the child. A command that hangs under something
// other than a button, for instance, raises here and so ends the save.
template <class T>
std::shared_ptr<T> parentAs(const std::shared_ptr<models::Element>& parent) {
    return com::required(std::dynamic_pointer_cast<T>(parent), kLayoutDocumentExportSource, "No parent element");
}

[[noreturn]] void incomplete(const std::string& text) { com::raise(LayoutDocument::kIncomplete, kLayoutDocumentExportSource, text); }

// The extension of a file name's last part, without its point.
std::string extensionOf(const std::string& path) {
    // The point counts only behind the last separator: "pics/pump.png" gives "png", while
    // "v1.2/pump" gives an empty text, since its point belongs to the folder.
    const auto slash = path.find_last_of("\\/");
    const auto point = path.rfind('.');
    if (point == std::string::npos || (slash != std::string::npos && point < slash))
        return {};
    return path.substr(point + 1);
}

} // namespace

std::string LayoutDocument::SaveLayoutDocument(const NodePtr& root, const std::shared_ptr<ExplorerManager>& explorer,
                                               const std::shared_ptr<LayoutManager>& layout, std::string& errorText,
                                               const std::string& version) {
    errorText.clear();
    std::string text;
    auto failure = com::trap([&] {
        LayoutDocument document(explorer, layout);
        CXMLLoad loader;
        document.m_lFunctionId = 0;
        // The root has no parent element, hence the null; it is the aRoot case that makes the
        // device the cast looks for.
        const auto device = std::dynamic_pointer_cast<CXML_Device>(document.ExportNodeTree(root, nullptr));
        if (!device)
            return;
        device->version(version);
        if (!loader.GenerateXML(text, device)) {
            // Whatever the loader had written before it failed is dropped, so the caller never
            // gets half a document.
            text.clear();
            errorText = loader.errorString();
        }
    });
    if (failure) {
        text.clear();
        errorText = failure->description();
    }
    return text;
}

// Zero marks a counter not yet started. If 1000 and 1001 had pages of their own and 1002 and 1003
// did not, the first application would get 1002 and the second 1003. Each save counts afresh in
// tree order, so an application's id can change when one before it is added or removed.
int32_t LayoutDocument::NextApplicationFunctionId() {
    if (m_lFunctionId == 0)
        m_lFunctionId = kFirstFunctionId;
    // An id the DTM opens a page of its own for would never open the screen.
    while (PandevDtm::FunctionPages::HasPageOfItsOwn(m_lFunctionId))
        ++m_lFunctionId;
    return m_lFunctionId++;
}

// The element is complete and attached before its children are visited, which lets them add
// themselves to it. Their own return values are not needed for that reason. A null node raises.
std::shared_ptr<models::Element> LayoutDocument::ExportNodeTree(const NodePtr& node,
                                                                const std::shared_ptr<models::Element>& parent) {
    auto element = ExportNode(com::required(node, kLayoutDocumentExportSource, {}), parent);
    for (const auto& child : node->childNodes())
        ExportNodeTree(child, element);
    return element;
}

// The file holds whole numbers, so a fraction in a control's position or size does not survive the
// save.
std::shared_ptr<CXML_Proportions> LayoutDocument::StoreProportions(const ui::Control& control) {
    auto proportions = std::make_shared<CXML_Proportions>();
    proportions->left(com::CLng(com::Variant(static_cast<double>(control.left()))));
    proportions->top(com::CLng(com::Variant(static_cast<double>(control.top()))));
    proportions->height(com::CLng(com::Variant(static_cast<double>(control.height()))));
    proportions->width(com::CLng(com::Variant(static_cast<double>(control.width()))));
    return proportions;
}

std::shared_ptr<models::Element> LayoutDocument::ExportNode(const NodePtr& node,
                                                            const std::shared_ptr<models::Element>& parent) {
    const std::string& key = node->key();
    // Only the name in the document loses its blanks: a key "Key 7" is written as "Key7". The
    // lookups below go on using the unchanged key.
    const std::string name = RemoveBlanks(com::Trim(key));
    // Called only by the kinds that need a control's wrapper. The wrapper belongs to the screen of
    // the node's application, however deep in tabs or frames the node lies.
    const auto screenOf = [&]() {
        const auto application = com::required(m_objExplorer->myApplication(node), kLayoutDocumentExportSource, {});
        return m_objLayout->Visualizations().Item(application->key());
    };
    switch (ExplorerDefs::NodeTypeOfKey(key)) {
    case ObjectType::aRoot: {
        auto device = std::make_shared<CXML_Device>();
        device->text(node->text());
        return device;
    }
    case ObjectType::anApplication: {
        auto application = std::make_shared<CXML_Application>();
        application->name(name);
        // Positions are read unscrolled and without selection marks.
        const auto& screen = m_objLayout->Visualizations().Item(key);
        // Early enough at this point, because ExportNodeTree reaches the controls of the
        // application only after this case has returned.
        screen->ResetAllSelections();
        screen->ResetRelativePositionOfControls();
        application->userLevel(screen->UserLevel());
        application->operatingMode(screen->OperatingMode());
        application->path(screen->HelpPath());
        application->functionId(NextApplicationFunctionId());
        // The title is taken from the screen, unlike the other kinds, which take the text of their
        // node.
        application->text(screen->Title());
        parentAs<CXML_Device>(parent)->Application()->Add(application);
        return application;
    }
    case ObjectType::aTabStrip: {
        const auto application = parentAs<CXML_Application>(parent);
        // Set when one of the application's controls was exported ahead of this tab. Saved
        // together, the two would be reported as a syntax error by the next load.
        if (application->Control())
            incomplete(kSyntaxErrorText);
        auto tab = std::make_shared<CXML_TabStrip>();
        tab->name(name);
        tab->text(node->text());
        application->TabStrip()->Add(tab);
        return tab;
    }
    case ObjectType::aFrame: {
        const auto control = std::dynamic_pointer_cast<ui::Frame>(m_objLayout->Frames().Item(key));
        auto frame = std::make_shared<CXML_Frame>();
        frame->name(name);
        frame->text(node->text());
        // The check for a missing frame sits in this expression, so the dereference in the next
        // statement depends on this one coming first.
        frame->border(com::required(control, kLayoutDocumentExportSource, {})->borderStyle() == 1);
        frame->Proportions(StoreProportions(*control));
        controlOf(parent)->Frame()->Add(frame);
        return frame;
    }
    case ObjectType::aParameter: {
        const auto wrapper = com::required(screenOf()->MyWrapper(key), kLayoutDocumentExportSource, "No control " + key);
        const auto valueBox = com::required(wrapper->TextBox(), kLayoutDocumentExportSource, {});
        // The tag of the value box holds the variable, which is written out further down. Without
        // one the whole save ends; the element is not just left out.
        if (valueBox->tag().empty())
            incomplete(node->text() + " not complete");
        const auto labelPart = com::required(wrapper->Label(), kLayoutDocumentExportSource, {});
        const auto commentPart = com::required(wrapper->Comment(), kLayoutDocumentExportSource, {});
        auto parameter = std::make_shared<CXML_Parameter>();
        parameter->name(name);
        parameter->text(node->text());
        auto label = std::make_shared<CXML_Label>();
        label->name(labelPart->name());
        label->text(labelPart->text());
        parameter->Label(label);
        auto comment = std::make_shared<CXML_Comment>();
        comment->name(commentPart->name());
        comment->text(commentPart->text());
        parameter->Comment(comment);
        auto variable = std::make_shared<CXML_TextBox>();
        variable->name(valueBox->name());
        variable->text(valueBox->tag());
        parameter->TextBox(variable);
        auto proportions = StoreProportions(*labelPart);
        // Left, top and height are those of the label part. Its width would cover the label alone,
        // so it is replaced by one worked out from label text, comment text and value box
        // together.
        proportions->width(com::CLng(com::Variant(static_cast<double>(StandardVisualizationDefs::ParameterWidth(
            labelPart->text(), commentPart->text(), valueBox->width())))));
        parameter->Proportions(proportions);
        controlOf(parent)->Parameter()->Add(parameter);
        return parameter;
    }
    case ObjectType::aSequence: {
        auto button = std::make_shared<CXML_Button>();
        button->name(name);
        button->text(node->text());
        button->Proportions(StoreProportions(*m_objLayout->CommandButtons().Item(key)));
        controlOf(parent)->Button()->Add(button);
        return button;
    }
    case ObjectType::aCommand: {
        auto command = std::make_shared<CXML_Commands>();
        // The number leads the node's text. Fractions go down, 12.9 to 12, and the range is tested
        // before the cast because converting a double outside the target's range is undefined:
        // 32767 passes, 32768 raises Overflow.
        const double number = std::floor(com::CDbl(com::Variant(StandardVisualizationDefs::FirstWord(node->text()))));
        if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max())
            com::raise(com::err::Overflow, kLayoutDocumentExportSource, {});
        command->number(static_cast<int16_t>(number));
        command->extension(StandardVisualizationDefs::NumberInParentheses(node->text()));
        // The file keeps each argument's plain name and value; only the tag quotes them.
        const auto arguments = CommandArguments::fromTag(node->tag());
        for (const auto& argument : arguments.arguments()) {
            auto parameter = std::make_shared<CXML_CmdParam>();
            // Every argument carries the name of its command here; the argument's own name goes
            // into text, which is where ImportElement looks for it.
            parameter->name(name);
            parameter->text(argument.name);
            parameter->value(argument.value);
            command->CmdParam()->Add(parameter);
        }
        parentAs<CXML_Button>(parent)->Commands()->Add(command);
        return command;
    }
    case ObjectType::aCyclicOption: {
        auto check = std::make_shared<CXML_CheckBox>();
        check->name(name);
        check->text(node->text());
        check->Proportions(StoreProportions(*m_objLayout->CheckBoxes().Item(key)));
        controlOf(parent)->CheckBox()->Add(check);
        return check;
    }
    case ObjectType::aSlider: {
        const auto control = com::required(std::dynamic_pointer_cast<ui::Slider>(m_objLayout->Sliders().Item(key)),
                                           kLayoutDocumentExportSource, {});
        // As with a parameter, the tag is the variable, and an empty one ends the save.
        if (control->tag().empty())
            incomplete(node->text() + " not complete");
        auto slider = std::make_shared<CXML_Slider>();
        slider->name(name);
        slider->text(node->text());
        slider->variable(control->tag());
        slider->max(com::CInt(com::Variant(control->max())));
        slider->min(com::CInt(com::Variant(control->min())));
        slider->Proportions(StoreProportions(*control));
        controlOf(parent)->Slider()->Add(slider);
        return slider;
    }
    case ObjectType::aPictureBox: {
        const auto& control = m_objLayout->PictureBoxes().Item(key);
        const auto wrapper = com::required(screenOf()->MyWrapper(key), kLayoutDocumentExportSource, "No control " + key);
        auto picture = std::make_shared<CXML_PictureBox>();
        picture->name(name);
        picture->text(node->text());
        picture->path(control->tag());
        auto file = std::make_shared<CXML_File>();
        // The picture itself comes from the wrapper's buffer, not from the file at path, so it is
        // saved even when that file is gone.
        file->data(com::Variant(wrapper->ImageBuffer()));
        // Holds the bare file extension, "png" for example, and only while the file named by the
        // tag exists at the time of saving; otherwise it is empty.
        file->mime_type(!control->tag().empty() && os::fileExists(control->tag()) ? extensionOf(control->tag())
                                                                                 : std::string());
        picture->File(file);
        picture->Proportions(StoreProportions(*control));
        controlOf(parent)->PictureBox()->Add(picture);
        return picture;
    }
    case ObjectType::aLabel: {
        auto label = std::make_shared<CXML_SingleLabel>();
        label->name(name);
        label->text(node->text());
        label->Proportions(StoreProportions(*m_objLayout->Labels().Item(key)));
        controlOf(parent)->SingleLabel()->Add(label);
        return label;
    }
    default:
        // A node of another kind leaves no element and does not stop the save, but a child below
        // it would be given a null parent.
        return nullptr;
    }
}

} // namespace ScreenForge
