// The designer's shared definitions: node kinds by key, the names of levels and modes, the width
// rules, the looks of a value box and the command texts.
#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ScreenPlayerAPIs.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "com/Error.h"
#include "testenv/TestEnvironment.h"
#include "ui/Colors.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"

#include <gtest/gtest.h>

namespace ScreenForge {
namespace {

namespace defs = StandardVisualizationDefs;

// The number of the error the call raises; 0 when it raises none.
template <class Call>
long errorOf(Call call) {
    // Catches com::Error alone; an exception of another type leaves the helper and fails the test
    // by itself.
    try {
        call();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

// The cases read the first letter as the kind and the second as the origin: "CT3" is a command
// from the tree, "CL 3" one from the list. The two answers are independent, as "pT1" has no kind
// and still an origin. "Root" is a kind without origin, and a lone "L" counts both as a label and
// as coming from the list.
TEST(DefinitionsTest, KeysTellTheirKindAndOrigin) {
    struct Case {
        const char* key;
        ObjectType type;
        ObjectType origin;
        bool rootOrCommand;
    };
    const Case cases[] = {
        {"Root", ObjectType::aRoot, ObjectType::None, true},
        {"AT1", ObjectType::anApplication, ObjectType::aTree, false},
        {"pT1", ObjectType::None, ObjectType::aTree, false},
        {"", ObjectType::None, ObjectType::None, false},
        {"CL 3", ObjectType::aCommand, ObjectType::aList, true},
        {"CT3", ObjectType::aCommand, ObjectType::aTree, true},
        {"ET6", ObjectType::aTabStrip, ObjectType::aTree, false},
        {"L", ObjectType::aLabel, ObjectType::aList, false},
        {"X1", ObjectType::None, ObjectType::None, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExplorerDefs::NodeTypeOfKey(c.key), c.type) << c.key;
        EXPECT_EQ(ExplorerDefs::KeyOrigin(c.key), c.origin) << c.key;
        EXPECT_EQ(ExplorerDefs::IsRootOrCommand(c.key), c.rootOrCommand) << c.key;
    }
    EXPECT_EQ(ExplorerDefs::NodeTypeName(ObjectType::aCyclicOption), "CyclicOption");
    EXPECT_EQ(ExplorerDefs::NodeTypeName(ObjectType::aLabel), "Label");
    // A list is an origin and not a kind of node with a name, so it gives the empty text just as
    // None does.
    EXPECT_EQ(ExplorerDefs::NodeTypeName(ObjectType::aList), "");
    EXPECT_EQ(ExplorerDefs::NodeTypeName(ObjectType::None), "");
}

// Tries the numbers just outside the table, 0 and 5 for four levels, and names that differ by case
// or a leading blank, which must give 0 and not a near match.
TEST(DefinitionsTest, LevelAndModeNamesComeOnlyFromTheirTables) {
    EXPECT_EQ(defs::UserLevelName(0), "");
    EXPECT_EQ(defs::UserLevelName(5), "");
    EXPECT_EQ(defs::UserLevelName(4), "Planning Engineer");
    EXPECT_EQ(defs::UserLevelFromName("observer"), 0);
    EXPECT_EQ(defs::UserLevelFromName("Observer"), 1);
    EXPECT_EQ(defs::UserLevelFromName(" Operator"), 0);
    EXPECT_EQ(defs::OperatingModeFromName("off-/online"), 3);
    EXPECT_EQ(defs::OperatingModeName(3), "off-/online");
    EXPECT_EQ(defs::OperatingModeName(0), "");
    EXPECT_EQ(defs::OperatingModeFromName("Online"), 0);
}

// The expected values rest on 105 twips per character: five characters make 525, and the label
// column of 1575 holds fifteen.
TEST(DefinitionsTest, WidthsFollowTheLabelColumnAndTheComment) {
    EXPECT_EQ(ScreenPlayerAPIs::TextWidthInTwips(""), 0);
    EXPECT_EQ(ScreenPlayerAPIs::TextWidthInTwips("T1123"), 525);
    EXPECT_EQ(defs::StandardLabelWidth(), 1575);
    EXPECT_EQ(defs::ParameterWidth("", "", 1095), 1095);
    // A label adds the whole column, not its own width, plus a gap of 180: 1095 + 1575 + 180 =
    // 2850. A comment adds its measured width and a further gap, which makes 3555 in the next
    // case.
    EXPECT_EQ(defs::ParameterWidth("Label", "", 1095), 1095 + 1575 + 180);
    EXPECT_EQ(defs::ParameterWidth("Label", "T1123", 1095), 1095 + 1575 + 180 + 525 + 180);
    // Twenty characters would take 2100 twips, so five are cut; the next line shows that an exact
    // fit loses nothing.
    EXPECT_EQ(defs::FitLabelText("Pressure transmitter"), "Pressure transm");
    EXPECT_EQ(defs::FitLabelText("Pressure transm"), "Pressure transm");
    EXPECT_EQ(defs::FitLabelText(""), "");
}

TEST(DefinitionsTest, CommandTextsAreBuiltAndTakenApart) {
    EXPECT_EQ(defs::TextWithNumber("x", ""), "x (0)");
    EXPECT_EQ(defs::TextWithNumber("Read PV", "3"), "Read PV (3)");
    EXPECT_EQ(defs::NumberInParentheses("x (0)"), "0");
    // The first parenthesis counts, not the last. The next two lines cover a blank before the
    // digits, which is skipped, and a text without digits, which reads as 0.
    EXPECT_EQ(defs::NumberInParentheses("a (12) (3)"), "12");
    EXPECT_EQ(defs::NumberInParentheses("a ( 48)"), "48");
    EXPECT_EQ(defs::NumberInParentheses("a (b)"), "0");
    EXPECT_EQ(defs::FirstWord("Read PV (3)"), "Read");
    EXPECT_EQ(defs::FirstWord("x"), "x");
    EXPECT_EQ(errorOf([] { defs::FirstWord(""); }), 9);
    // The blank before the parenthesis is part of the separator, so "a(12)" has none and raises 9.
    EXPECT_EQ(errorOf([] { defs::NumberInParentheses("a(12)"); }), 9);
}

// Each look is applied to a box that already holds a text or another look, so a setter that left
// something unchanged would show.
TEST(DefinitionsTest, ValueBoxLooksSetColoursAndText) {
    ui::TextBox box;
    box.setText("12.5");
    defs::SetTextBoxInvalid(box);
    EXPECT_EQ(box.text(), "INVALID");
    EXPECT_EQ(box.foreColor(), ui::systemColor(14));
    EXPECT_EQ(box.backColor(), ui::kColorHighlight);
    defs::SetTextBoxReadOnly(box);
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(box.backColor(), ui::kColorButtonFace);
    // The read-only look has just emptied the box; without a new text the check that the editable
    // look clears it would prove nothing.
    box.setText("1");
    defs::SetTextBoxEditable(box);
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(box.foreColor(), ui::kColorWindowText);
    EXPECT_EQ(box.backColor(), ui::kColorWindowBackground);
}

// Sibling texts compare exactly and only one level down; the grey look is the fore colour alone.
TEST(DefinitionsTest, TreeNodesKnowTheirChildrensTextsAndTakeTheGreyLook) {
    // Builds a chain of three levels, sequence, command and a node below the command, so that a
    // search going too deep would find "3 (0)".
    ui::TreeView tree;
    auto& nodes = *tree.Nodes();
    const auto sequence = nodes.Add(nullptr, 0, "ST1", "Sequence");
    const auto command = nodes.Add("ST1", ui::NodeCollection::kChild, "CT2", "48 (0)");
    nodes.Add("CT2", ui::NodeCollection::kChild, "CT3", "3 (0)");
    EXPECT_TRUE(ExplorerDefs::HasChildWithText(*sequence, "48 (0)"));
    EXPECT_FALSE(ExplorerDefs::HasChildWithText(*sequence, "48 (0) "));
    EXPECT_FALSE(ExplorerDefs::HasChildWithText(*sequence, "3 (0)"));
    // The node's own text must not count as a child's.
    EXPECT_FALSE(ExplorerDefs::HasChildWithText(*sequence, "Sequence"));

    defs::SetNodeGrayed(*command);
    EXPECT_EQ(command->foreColor(), ui::kColorGrayText);
    EXPECT_EQ(command->text(), "48 (0)");
    defs::SetNodeNormal(*command);
    EXPECT_EQ(command->foreColor(), ui::kColorWindowText);
}

// The explorer scrolls by its window handle while something is dragged near its edges.
TEST(DefinitionsTest, LineScrollsReachTheTreeByItsHandleAndNothingElse) {
    const auto tree = std::make_shared<ui::TreeView>();
    tree->Nodes()->Add(nullptr, 0, "Root", "Device");
    tree->Nodes()->Add(nullptr, 1, "AT1", "Main");
    // Wrong handles come first, while the top node is still known to be Root; a scroll reaching
    // the tree by mistake would move it to AT1.
    ScreenPlayerAPIs::ScrollLineDown(tree->hWnd() + 1);
    ScreenPlayerAPIs::ScrollLineDown(0);
    EXPECT_EQ(tree->topNode()->key(), "Root");
    // With two root nodes, one line down puts the second on top, and one line up brings the first
    // back.
    ScreenPlayerAPIs::ScrollLineDown(tree->hWnd());
    EXPECT_EQ(tree->topNode()->key(), "AT1");
    ScreenPlayerAPIs::ScrollLineUp(tree->hWnd());
    EXPECT_EQ(tree->topNode()->key(), "Root");
}

} // namespace
} // namespace ScreenForge
