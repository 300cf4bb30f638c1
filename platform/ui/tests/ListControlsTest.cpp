// The combo box and the list box: items, selection and its events, the text of a drop-down list,
// and a user's choice.
#include "ui/ComboBox.h"
#include "ui/ListBox.h"

#include "ui/Errors.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// A combo box of three units; its events as they come.
class ComboBoxTest : public ::testing::Test {
protected:
    // The items are added before the handlers are connected, so the log starts empty. Each entry
    // holds the text found inside the handler, which shows that the text is already the new one
    // when the event is raised.
    ComboBoxTest() {
        for (const char* unit : {"mA", "bar", "degC"})
            combo->AddItem(unit);
        m_connections.push_back(combo->Click.connect([this] { log.push_back("Click " + combo->text()); }));
        m_connections.push_back(combo->Change.connect([this] { log.push_back("Change " + combo->text()); }));
        m_connections.push_back(combo->DropDown.connect([this] { log.push_back("DropDown"); }));
    }

    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<ComboBox> combo = page->add<ComboBox>("cmbUnit");
    std::vector<std::string> log;

private:
    // Declared last, so it is destroyed before the log and the combo box that the handlers use.
    std::vector<com::Connection> m_connections;
};

TEST_F(ComboBoxTest, ADropDownListSelectsTheItemItsTextNames) {
    combo->setStyle(ComboBox::kDropdownList);
    // The item is found without regard to case, and the box then shows the item's own spelling.
    combo->setText("BAR");
    EXPECT_EQ(combo->listIndex(), 1);
    EXPECT_EQ(combo->text(), "bar");
    combo->invokePut("Text", "bar"); // selected already
    EXPECT_EQ(log, std::vector<std::string>{"Click bar"});
    // A text that names no item is refused in this style, and the item selected before stays
    // selected.
    EXPECT_EQ(errorOf([&] { combo->setText("zz"); }), err::PropertyReadOnly);
    EXPECT_EQ(combo->listIndex(), 1);

    // Taking the selection away raises no Click, so the log goes straight from bar to degC.
    combo->setListIndex(-1);
    EXPECT_EQ(combo->text(), "");
    combo->setListIndex(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Click bar", "Click degC"}));
}

TEST_F(ComboBoxTest, AnEditableComboTakesAnyTextAndAChosenItemsTextWithoutChange) {
    combo->setText("psi");
    combo->setText("psi");
    EXPECT_EQ(combo->listIndex(), -1);
    combo->setListIndex(0);
    EXPECT_EQ(combo->text(), "mA");
    combo->setText("mA2"); // another text leaves no item selected
    EXPECT_EQ(combo->listIndex(), -1);
    combo->setListIndex(1);
    combo->setListIndex(-1);
    EXPECT_EQ(combo->text(), "");
    // A new text raises Change, and a chosen item raises Click alone although the text changes
    // with it. Repeating "psi" and deselecting with -1 raise nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"Change psi", "Click mA", "Change mA2", "Click bar"}));
}

TEST_F(ComboBoxTest, APasteReplacesTheSelectionOfTheTextFieldAndTheCaretFollowsIt) {
    combo->setText("mA1");
    EXPECT_EQ(combo->selStart(), 0) << "a new text puts the caret at 0";
    combo->setSelStart(1);
    combo->setSelLength(5);
    EXPECT_EQ(combo->selLength(), 2) << "the selection stops at the end";
    // The selection covers "A1" of "mA1". Of the pasted text only the first line is taken, so "m"
    // and "bar" give "mbar" with the caret at 1 + 3 = 4.
    EXPECT_TRUE(UserInput::paste(*combo, "bar\r\nx"));
    EXPECT_EQ(combo->text(), "mbar");
    EXPECT_EQ(combo->selStart(), 4);
    combo->setSelStart(99);
    EXPECT_EQ(combo->selStart(), 4);
    // A start beyond the end is cut back to the end, but a negative one is an error.
    EXPECT_EQ(errorOf([&] { combo->setSelStart(-1); }), com::err::InvalidPropertyValue);
    combo->setLocked(true);
    UserInput::paste(*combo, "z");
    EXPECT_EQ(combo->text(), "mbar");
    EXPECT_EQ(log, (std::vector<std::string>{"Change mA1", "Change mbar"}));
}

TEST_F(ComboBoxTest, AUsersClickOpensTheListAndAChoiceSelectsUnlessLocked) {
    EXPECT_TRUE(UserInput::click(*combo));
    EXPECT_TRUE(combo->chooseItem(2));
    combo->setLocked(true);
    EXPECT_TRUE(combo->chooseItem(0)); // it opens, but keeps its item
    EXPECT_EQ(combo->listIndex(), 2);
    combo->setLocked(false);
    combo->setEnabled(false);
    EXPECT_FALSE(combo->chooseItem(0));
    // The first DropDown is from the plain click and the second from choosing item 2, which also
    // raises Click. The third is from the locked box, and the disabled box adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"DropDown", "DropDown", "Click degC", "DropDown"}));
    // The box is still disabled here, so a missing item is an error even when the choice would be
    // refused anyway.
    EXPECT_EQ(errorOf([&] { combo->chooseItem(3); }), com::err::InvalidPropertyValue);
}

TEST_F(ComboBoxTest, TypingEditsTheTextOfAnEditableBoxOnly) {
    combo->setText("ba");
    // Each key is an edit with its own Change: "bar", then "ba" after the backspace, then "baz".
    EXPECT_TRUE(UserInput::type(*combo, "r\bz"));
    EXPECT_EQ(combo->text(), "baz");
    combo->setLocked(true);
    UserInput::type(*combo, "x");
    combo->setLocked(false);
    // No item is called "baz", so the box ends up with an empty text, and neither the change of
    // style nor the key typed after it is logged.
    combo->setStyle(ComboBox::kDropdownList);
    UserInput::type(*combo, "m");
    EXPECT_EQ(combo->text(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"Change ba", "Change bar", "Change ba", "Change baz"}));
}

TEST_F(ComboBoxTest, ItemsKeepTheirDataAndTheSelectionFollowsItsItem) {
    combo->setItemData(0, 39);
    combo->setItemData(1, 7);
    combo->setListIndex(1);
    combo->AddItem("psi", 0);
    EXPECT_EQ(combo->newIndex(), 0);
    // The item put in at 0 pushes bar from 1 to 2. The selection and the data 7 go with the item,
    // not with the index.
    EXPECT_EQ(combo->listIndex(), 2);
    EXPECT_EQ(combo->itemData(2), 7);

    // Sorting takes in the items already there, and each keeps its data. "Pa" then goes to the
    // front, because capital P comes before the small letters.
    combo->setSorted(true); // ordinal: capitals first
    combo->AddItem("Pa");
    EXPECT_EQ(combo->newIndex(), 0);
    std::vector<std::string> items;
    for (int32_t i = 0; i < combo->listCount(); ++i)
        items.push_back(combo->list(i) + "=" + std::to_string(combo->itemData(i)));
    EXPECT_EQ(items, (std::vector<std::string>{"Pa=0", "bar=7", "degC=0", "mA=39", "psi=0"}));
    EXPECT_EQ(combo->text(), "bar");

    combo->RemoveItem(0);
    EXPECT_EQ(combo->listIndex(), 0);
    // Removing an item also forgets which one was added last.
    EXPECT_EQ(combo->newIndex(), -1);
    const size_t clicks = log.size();
    combo->RemoveItem(0); // the selected item: none is selected, and nothing is raised
    EXPECT_EQ(combo->listIndex(), -1);
    EXPECT_EQ(combo->text(), "");
    EXPECT_EQ(log.size(), clicks);
    // The index just past the last item reads as an empty text, while a negative one raises an
    // error in the cases below.
    EXPECT_EQ(combo->list(combo->listCount()), "");

    // Three items are left, degC, mA and psi, so 3 is the first index that names none.
    const struct {
        const char* what;
        std::function<void()> step;
        long error;
    } cases[] = {
        {"adding beyond the end", [&] { combo->AddItem("x", 9); }, com::err::InvalidProcedureCall},
        {"removing a missing item", [&] { combo->RemoveItem(3); }, com::err::InvalidProcedureCall},
        {"a negative list index", [&] { combo->list(-1); }, err::InvalidPropertyArrayIndex},
        {"the data of a missing item", [&] { combo->itemData(3); }, err::InvalidPropertyArrayIndex},
        {"selecting a missing item", [&] { combo->setListIndex(3); }, com::err::InvalidPropertyValue},
        {"style 3", [&] { combo->setStyle(3); }, com::err::InvalidPropertyValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.step), c.error);
    }
    combo->Clear();
    EXPECT_EQ(combo->listCount(), 0);
}

TEST(ListBoxTest, AClickSelectsAnItemAndTheTextIsTheSelectedOnes) {
    auto page = std::make_shared<UserControl>();
    auto list = page->add<ListBox>("lstCommands");
    std::vector<com::Variant> add = {"Command 1"};
    list->invoke("AddItem", add);
    list->AddItem("Command 2");
    int clicks = 0;
    auto onClick = list->Click.connect([&] { ++clicks; });

    EXPECT_TRUE(list->clickItem(1));
    EXPECT_TRUE(list->clickItem(1));
    // The second click lands on the item already selected and raises no Click.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->invoke("Text").toString(), "Command 2");
    EXPECT_EQ(list->invoke("ListCount").toInt32(), 2);
    // Text can be read by name but not put, and the attempt is reported as a wrong number of
    // arguments.
    EXPECT_EQ(errorOf([&] { list->invokePut("Text", "Command 1"); }), com::err::WrongArgumentCount);
    // A hidden list refuses the user's click and keeps its selection.
    list->setVisible(false);
    EXPECT_FALSE(list->clickItem(0));
    EXPECT_EQ(list->listIndex(), 1);
}

} // namespace
} // namespace ui
