#pragma once
// Conversion between a screen description document and the designer's explorer tree with the
// controls on its screens: load (the design is replaced), import (applications are added) and
// save. One object holds one conversion: its explorer, its layout manager and, for a save, the
// function-id counter.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace models {
class Element;
}

namespace ScreenPlan {
class CXML_Application;
class CXML_Button;
class CXML_Control;
class CXML_Device;
class CXML_Proportions;
}

namespace ui {
class Control;
class Node;
}

namespace xml {
class SchemaCache;
}

namespace ScreenForge {

class ExplorerManager;
class LayoutManager;

class LayoutDocument {
public:
    using NodePtr = std::shared_ptr<ui::Node>;

    // An application holding controls and tabs at once.
    static constexpr int32_t kSyntaxError = static_cast<int32_t>(0x80040606);
    static constexpr const char* kSyntaxErrorText = "XML-Syntax error";
    // A parameter or slider without variable, or a tab after controls: nothing is saved.
    static constexpr int32_t kIncomplete = static_cast<int32_t>(0x80040608);
    // A document the designer could not build whole; the failure's description follows.
    static constexpr const char* kNotBuiltText =
        "The designer could not build the whole document and keeps the design as it was: ";

    // Loads (importMode False: the tree is replaced under a root of that name) or imports (the
    // applications are added under the present root). The error text; empty when all went well.
    // A document that cannot be built whole changes nothing and says why.
    static std::string LoadLayoutDocument(std::string_view xmlText, const std::shared_ptr<xml::SchemaCache>& schemaCache,
                                          const std::shared_ptr<ExplorerManager>& explorer,
                                          const std::shared_ptr<LayoutManager>& layout, bool importMode,
                                          const std::string& rootName);
    // Why the designer cannot take the document whole: an element without its proportions has no
    // place on a screen, and what it holds would be lost with it. Empty when every element has one.
    static std::string UnplacedElementText(ScreenPlan::CXML_Device& device);
    // The document of the whole design; empty with the reason in errorText when it cannot be made.
    static std::string SaveLayoutDocument(const NodePtr& root, const std::shared_ptr<ExplorerManager>& explorer,
                                          const std::shared_ptr<LayoutManager>& layout, std::string& errorText,
                                          const std::string& version);
    // The longest start of the text that fits the label column; left in the argument as well.
    static std::string FitLabelText(std::string& text);
    static std::string RemoveBlanks(std::string_view text);

private:
    LayoutDocument(std::shared_ptr<ExplorerManager> explorer, std::shared_ptr<LayoutManager> layout);

    // The way in; a failing step is skipped, and the first failure is kept.
    bool buildStep(const std::function<void()>& step);
    void ImportElement(const std::shared_ptr<ScreenPlan::CXML_Device>& source, const NodePtr& parent);
    void ImportElement(const std::shared_ptr<ScreenPlan::CXML_Application>& source, const NodePtr& parent);
    void ImportElement(const std::shared_ptr<ScreenPlan::CXML_Control>& source, const NodePtr& parent);
    void ImportElement(const std::shared_ptr<ScreenPlan::CXML_Button>& source, const NodePtr& parent);

    // The way out; the first failure ends the save.
    std::shared_ptr<models::Element> ExportNodeTree(const NodePtr& node, const std::shared_ptr<models::Element>& parent);
    std::shared_ptr<models::Element> ExportNode(const NodePtr& node, const std::shared_ptr<models::Element>& parent);
    static std::shared_ptr<ScreenPlan::CXML_Proportions> StoreProportions(const ui::Control& control);
    int32_t NextApplicationFunctionId();

    std::shared_ptr<ExplorerManager> m_objExplorer;
    std::shared_ptr<LayoutManager> m_objLayout;
    bool m_bSyntaxError = false;
    // A load builds beside the design it replaces; what it built, and its first failure.
    bool m_bReplacing = false;
    std::vector<NodePtr> m_colApplications;
    std::string m_sFailure;
    int32_t m_lFunctionId = 0;
};

} // namespace ScreenForge
