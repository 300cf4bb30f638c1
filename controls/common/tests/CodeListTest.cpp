/*
 * Checks that a code put into a list comes back unchanged, and that a shown text leads back to its
 * code. A small table with one shared text and one empty text feeds the tests. The list is filled
 * first, then shown a code, and only then asked for the chosen one. The last test works on the
 * table alone, through CodeOfText and TextOfCode.
 */
#include "common/CodeList.h"
#include "common/ValueTexts.h"

#include "testenv/TestEnvironment.h"
#include "ui/ComboBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace controls {
namespace {

// Two codes share the text "Flow"; code 5 has no text of its own.
std::shared_ptr<PandevTables::TableEntries> table() {
    auto entries = std::make_shared<PandevTables::TableEntries>();
    // The order matters: the shared text "Flow" resolves to 0, the earlier entry, when neither 0
    // nor 9 is held.
    for (const auto& [text, id] : {std::pair<const char*, int32_t>{"Flow", 0}, {"", 5}, {"Level", 7}, {"Flow", 9}})
        entries->Add(std::make_shared<PandevTables::TableEntry>(text, id));
    return entries;
}

// The line counts start from the three entries that have a text. A placeholder adds one line, and
// a shown code without a line of its own adds another, so 99 behind a placeholder gives 3 + 1 + 1
// = 5.
TEST(CodeListTest, EachCodeIsShownOnItsOwnLineOrAsItsNumberAndComesBackUnchanged) {
    const struct {
        const char* what;
        bool placeholderFirst;
        int32_t code;
        std::string shown;
        int32_t lines;
    } cases[] = {
        {"a code of the table", true, 7, "Level", 4},
        {"the second code of a shared text", true, 9, "Flow", 4},
        {"the first code of a shared text", false, 0, "Flow", 3},
        // Shown as "-/-", the device's code would read as none; as a line of the table, as that code.
        {"a code the table lacks", true, 99, "99", 5},
        {"a code whose entry has no text", true, 5, "5", 5},
        {"a code the table lacks, in a list without a placeholder", false, 99, "99", 4},
        {"a negative code, the mark of no value", true, -1, "-/-", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ComboBox list;
        CodeList codes;
        codes.Fill(list, *table(), c.placeholderFirst);
        codes.Show(list, c.code);
        EXPECT_EQ(list.text(), c.shown);
        EXPECT_EQ(list.listCount(), c.lines);
        EXPECT_EQ(codes.ChosenCode(list), c.code) << "left alone, the list gives back the code it was shown";
        EXPECT_FALSE(codes.Differs(list, c.code));
    }
}

TEST(CodeListTest, TheUsersChoiceIsItsLinesCodeAndAPlaceholderHoldingNothingIsNoChoice) {
    ui::ComboBox list;
    CodeList codes;
    codes.Fill(list, *table(), true);
    codes.Show(list, 99);
    // The lines are now 0 the placeholder, 1 "Flow", 2 "Level", 3 "Flow" and 4 the line added for
    // 99.
    list.setListIndex(2);
    EXPECT_EQ(codes.ChosenCode(list), 7);
    EXPECT_TRUE(codes.Differs(list, 99));
    list.setListIndex(4);
    EXPECT_EQ(codes.ChosenCode(list), 99) << "back on the line that shows the device's code";
    list.setListIndex(0);
    EXPECT_EQ(codes.ChosenCode(list), std::nullopt) << "the placeholder holds no code the device gave";

    codes.Show(list, 7);
    EXPECT_EQ(list.listCount(), 4) << "the line of a code without text goes with it";
    list.setListIndex(0);
    EXPECT_EQ(codes.ChosenCode(list), std::nullopt);
    // Code 7 has a text, yet is shown as "-/-" here; the placeholder line then stands for 7 and
    // gives it back, unlike the one chosen just before.
    codes.ShowAsPlaceholder(list, 7);
    EXPECT_EQ(list.text(), "-/-");
    EXPECT_EQ(codes.ChosenCode(list), 7);
    // With no line selected there is no code to give, whatever was shown last.
    list.setListIndex(-1);
    EXPECT_EQ(codes.ChosenCode(list), std::nullopt);
}

TEST(CodeListTest, AShownTextStandsForTheHeldCodeWhenItIsThatCodesText) {
    const auto entries = table();
    const auto& rows = *entries;
    const struct {
        const char* text;
        std::optional<int32_t> held;
        std::optional<int32_t> code;
    } cases[] = {
        {"Flow", 9, 9},
        {"Flow", 0, 0},
        {"Flow", 7, 0},
        {"Flow", std::nullopt, 0},
        {"Level", 9, 7},
        {"99", 99, 99},
        {"5", 5, 5},
        {"5", 7, std::nullopt},
        {"-/-", 99, 99},
        {"-/-", 5, 5},
        {"-/-", 7, std::nullopt},
        {"-/-", std::nullopt, std::nullopt},
        {"Pressure", 7, std::nullopt},
    };
    // A number as text counts only for the held code: "5" gives 5 when 5 is held, and nothing when
    // 7 is.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " held " + (c.held ? std::to_string(*c.held) : "none"));
        EXPECT_EQ(CodeOfText(rows, c.text, c.held), c.code);
    }
    EXPECT_EQ(TextOfCode(rows, 5), "5");
    EXPECT_EQ(TextOfCode(rows, 9), "Flow");
}

} // namespace
} // namespace controls
