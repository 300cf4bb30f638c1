/*
 * Builds the explorer tree and makes the matching control for each node it adds. Init must run
 * first, as it stores the tree, the layout manager and the host that the other methods lock.
 * NewRoot empties the tree and starts a new one; MnuPopupAddNode picks a key and hands on to
 * NewNode, which adds the node and then asks the layout manager for its control. The walks up the
 * parents in myApplication, screenOf and NodeContainer tell NewNode the screen and the container.
 * m_iCopyDepth holds back the layout of a screen while a subtree is copied.
 */
#include "ScreenForge/ExplorerManager.h"

#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Error.h"
#include "os/EventLog.h"
#include "plinth/ResourceServer.h"
#include "ui/Frame.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/TreeView.h"


namespace ScreenForge {
namespace {

constexpr const char* kExplorerManagerSource = "ExplorerManager";
constexpr const char* kEventSource = "ScreenForge";

// The resource id of a kind's standard text; 0 for kinds without one.
long standardTextId(ObjectType type) {
    switch (type) {
    case ObjectType::anApplication:
        return 1141;
    case ObjectType::aFrame:
        return 1128;
    case ObjectType::aParameter:
        return 1121;
    case ObjectType::aSequence:
        return 1117;
    case ObjectType::aPictureBox:
        return 1126;
    case ObjectType::aTabStrip:
        return 1127;
    case ObjectType::aLabel:
        return 1119;
    default:
        return 0;
    }
}

// The first letter must match the kind's row in ExplorerDefs, because the kind is later read back
// from the key alone. The T in second place makes KeyOrigin answer aTree. The root has no prefix:
// its key is the fixed "Root".
const char* keyPrefix(ObjectType type) {
    switch (type) {
    case ObjectType::anApplication:
        return "AT";
    case ObjectType::aFrame:
        return "FT";
    case ObjectType::aParameter:
        return "PT";
    case ObjectType::aSequence:
        return "ST";
    case ObjectType::aCommand:
        return "CT";
    case ObjectType::aCyclicOption:
        return "OT";
    case ObjectType::aSlider:
        return "IT";
    case ObjectType::aPictureBox:
        return "BT";
    case ObjectType::aTabStrip:
        return "ET";
    case ObjectType::aLabel:
        return "LT";
    default:
        return "";
    }
}

} // namespace

ExplorerManager::ExplorerManager() = default;

// Emptying the tree can fail when the layout manager is already gone. The trap logs that, since an
// exception leaving a destructor would end the program.
ExplorerManager::~ExplorerManager() {
    if (auto failure = com::trap([&] { ResetTree(); }))
        os::EventLog::error(kEventSource, "ExplorerManager Class_Terminate FAILED: " + failure->description());
}

// The host is read once, here, so the layout must already know it; a host set later is not seen
// until Init runs again. Without a layout manager or a layout there is no designer, and standard
// texts then lack their resource part.
void ExplorerManager::Init(const std::shared_ptr<ui::TreeView>& p_objTree,
                           const std::shared_ptr<LayoutManager>& p_objLayoutManager) {
    m_objTree = p_objTree;
    m_objLayoutManager = p_objLayoutManager;
    const auto layout = p_objLayoutManager ? p_objLayoutManager->Layout() : nullptr;
    m_objDesigner = layout ? layout->host() : nullptr;
}

// For callers that cannot go on without a tree. findNode locks the pointer itself, so there a
// missing tree just reads as a node not found.
std::shared_ptr<ui::TreeView> ExplorerManager::tree() const {
    return com::required(m_objTree.lock(), kExplorerManagerSource, "The explorer has no tree");
}

std::shared_ptr<LayoutManager> ExplorerManager::layoutManager() const {
    return com::required(m_objLayoutManager.lock(), kExplorerManagerSource, "The explorer has no layout manager");
}

ExplorerManager::NodePtr ExplorerManager::findNode(const std::string& key) const {
    const auto view = m_objTree.lock();
    return view ? view->Nodes()->find(key) : nullptr;
}

ExplorerManager::NodePtr ExplorerManager::root() const { return findNode(ExplorerDefs::kRootKey); }

std::string ExplorerManager::NewKey(ObjectType aNodeType) {
    // Every load makes keys afresh: the counter is wide enough that no page reaches its end. A
    // load builds beside the design it replaces, so a key a node already has (one given by hand)
    // is passed over.
    std::string key;
    // One counter serves all kinds: with the counter at 6 a new frame gets "FT7" and the next
    // parameter "PT8", or "PT9" if some node already holds "PT8".
    do {
        ++m_iKeyCounter;
        key = keyPrefix(aNodeType) + std::to_string(m_iKeyCounter);
    } while (findNode(key));
    return key;
}

std::string ExplorerManager::StandardNodeText(ObjectType p_eNodeType, const std::string& p_strKey) {
    std::string text;
    // Kinds with id 0, such as commands and sliders, and a missing designer or server leave the
    // text empty, so the result is a blank and the key.
    if (const long id = standardTextId(p_eNodeType)) {
        if (const auto designer = m_objDesigner.lock()) {
            if (const auto server = designer->ResourceServer())
                text = server->GetText(id, designer->ResourceBase());
        }
    }
    return text + " " + p_strKey;
}

ExplorerManager::NodePtr ExplorerManager::NewRoot(const std::string& p_strRootName) {
    NodePtr root;
    if (auto failure = com::trap([&] {
            auto& nodes = *tree()->Nodes();
            // This return leaves only the lambda; the present root is handed back below and the
            // tree stays as it is.
            if (p_strRootName.empty()) {
                root = nodes.Item(ExplorerDefs::kRootKey);
                return;
            }
            // The old root has to go first, because its key "Root" is needed again for the new
            // one.
            ResetTree();
            root = nodes.Add(nullptr, ui::NodeCollection::kLast, ExplorerDefs::kRootKey, p_strRootName,
                             ExplorerDefs::NodeTypeName(ObjectType::aRoot));
        })) {
        // The caller learns of a failure only through the null result; the reason goes to the
        // event log.
        os::EventLog::error(kEventSource, "ExplorerManager NewRoot FAILED: " + failure->description() + " " +
                                              std::to_string(failure->number()));
        return nullptr;
    }
    return root;
}

// Goes through the root, so that DeleteNode removes each application with its controls and not
// just the nodes. A vanished tree or a missing root leaves nothing to do, which lets the
// destructor call this at any time.
com::Variant ExplorerManager::ResetTree() {
    const auto view = m_objTree.lock();
    if (view && view->Nodes()->Count() > 0)
        DeleteNode(view->Nodes()->find(ExplorerDefs::kRootKey));
    return {};
}

ExplorerManager::NodePtr ExplorerManager::MnuPopupAddNode(ObjectType NewNodeType) {
    const auto selected = tree()->selectedItem();
    if (!selected)
        return nullptr;
    const std::string key = NewKey(NewNodeType);
    // The key is passed as the name too, which makes NewNode replace it with the standard text.
    auto node = NewNode(NewNodeType, selected, kChild, key, key, 0, 0);
    node->EnsureVisible();
    return node;
}

ExplorerManager::NodePtr ExplorerManager::NewNode(ObjectType p_eNodeType, const NodePtr& RelativeNode,
                                                  int16_t relationship, const std::string& Key,
                                                  const std::string& Name, float X, float Y) {
    // The node comes before its control: screen and container are found by walking up from its
    // place in the tree.
    auto node = tree()->Nodes()->Add(RelativeNode, relationship, Key, Name, ExplorerDefs::NodeTypeName(p_eNodeType));
    if (node->text() == Key)
        node->setText(StandardNodeText(p_eNodeType, node->key()));
    const auto manager = layoutManager();
    // An application is itself a screen, so it needs no container and leaves before the layout
    // step at the end.
    if (p_eNodeType == ObjectType::anApplication) {
        manager->NewVisualization(Key, node->text());
        return node;
    }
    const auto screen = screenOf(node);
    const com::Variant container = NodeContainer(node);
    const std::string& text = node->text();
    switch (p_eNodeType) {
    case ObjectType::aFrame:
        manager->NewFrame(Key, text, screen, container, X, Y);
        break;
    case ObjectType::aParameter:
        manager->NewParameter(Key, text, screen, container, X, Y);
        break;
    case ObjectType::aSequence:
        // A sequence appears on the screen as a command button, and a cyclic option further down
        // as a check box in cyclic text mode.
        manager->NewCommandButton(Key, text, screen, container, X, Y);
        break;
    case ObjectType::aLabel:
        manager->NewLabel(Key, text, screen, container, X, Y);
        break;
    case ObjectType::aPictureBox:
        manager->NewPictureBox(Key, text, screen, container, X, Y, com::Variant(std::vector<uint8_t>()));
        break;
    case ObjectType::aCyclicOption:
        manager->NewCheckBox(Key, text, LayoutManager::kCyclicText, screen, container, X, Y);
        break;
    case ObjectType::aSlider:
        manager->NewSlider(Key, text, screen, container, X, Y);
        break;
    case ObjectType::aCommand:
        // A command has no control of its own; the sequence of the button above it is built again
        // from the parent node.
        manager->BuildCommandButtonSequence(node->parent(), screen);
        break;
    case ObjectType::aTabStrip: {
        manager->NewTabStrip(Key, text, screen);
        // The first tab of an application takes in every control the application held.
        const auto application = node->parent();
        // The children are collected before the first move, because each move takes one out of the
        // application's child list.
        std::vector<NodePtr> others;
        for (const auto& child : application->childNodes()) {
            if (ExplorerDefs::NodeTypeOfKey(child->key()) != ObjectType::aTabStrip)
                others.push_back(child);
        }
        for (const auto& child : others)
            MoveTreeNode(child, node, kChild);
        break;
    }
    default:
        break;
    }
    // During a copy this would run once per node; CopyTreeNode shows the screen itself when the
    // outermost copy is done.
    if (m_iCopyDepth == 0)
        com::required(screen, kExplorerManagerSource, {})->Show();
    return node;
}

std::shared_ptr<ScreenPlayer::Visualization> ExplorerManager::screenOf(const NodePtr& node) const {
    const auto application = myApplication(node);
    // myApplication also stops at the root, which has no screen, so the kind is tested again
    // before the lookup.
    if (!application || ExplorerDefs::NodeTypeOfKey(application->key()) != ObjectType::anApplication)
        return nullptr;
    return layoutManager()->Visualizations().Item(application->key());
}

// Both walks start at the parent, so a frame inside another frame gets the outer one and not
// itself. For a parameter in frame FT3 on tab ET2 the first walk finds FT3; for one directly on
// ET2 it finds nothing and the second walk gives that tab's frame.
com::Variant ExplorerManager::NodeContainer(const NodePtr& node) const {
    const auto screen = screenOf(node);
    if (ExplorerDefs::NodeTypeOfKey(node->key()) == ObjectType::aTabStrip)
        return com::Variant(screen);
    // Frames before tabs: a control in a frame on a tab goes into the frame.
    for (auto above = node->parent(); above; above = above->parent()) {
        if (ExplorerDefs::NodeTypeOfKey(above->key()) == ObjectType::aFrame)
            return com::Variant(layoutManager()->Frames().Item(above->key()));
    }
    for (auto above = node->parent(); above; above = above->parent()) {
        if (ExplorerDefs::NodeTypeOfKey(above->key()) == ObjectType::aTabStrip) {
            const auto wrapper = com::required(com::required(screen, kExplorerManagerSource, {})->MyWrapper(above->key()), kExplorerManagerSource, {});
            return com::Variant(std::shared_ptr<ui::Control>(wrapper->FrameForTab(above->key())));
        }
    }
    return com::Variant(screen);
}

bool ExplorerManager::AllowsDragDrop(const NodePtr& TreeNode) const {
    const ObjectType type = ExplorerDefs::NodeTypeOfKey(com::required(TreeNode, kExplorerManagerSource, {})->key());
    return type != ObjectType::anApplication && type != ObjectType::aRoot;
}

// The walk begins with the node itself, so an application yields itself and a null node yields
// null.
ExplorerManager::NodePtr ExplorerManager::myApplication(const NodePtr& TreeNode) const {
    for (auto node = TreeNode; node; node = node->parent()) {
        const ObjectType type = ExplorerDefs::NodeTypeOfKey(node->key());
        if (type == ObjectType::anApplication || type == ObjectType::aRoot)
            return node;
    }
    return nullptr;
}

ExplorerManager::NodePtr ExplorerManager::FindMyTabStrip(const NodePtr& TreeNode) const {
    for (auto node = TreeNode; node; node = node->parent()) {
        const ObjectType type = ExplorerDefs::NodeTypeOfKey(node->key());
        if (type == ObjectType::aTabStrip)
            return node;
        if (type == ObjectType::aRoot)
            return nullptr;
    }
    return nullptr;
}

} // namespace ScreenForge
