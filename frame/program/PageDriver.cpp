#include "frame/program/PageDriver.h"

#include "frame/host/FdtFrame.h"
#include "plinth/UserMessage.h"
#include "ui/ButtonControl.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Control.h"
#include "ui/FlexGrid.h"
#include "ui/MonthView.h"
#include "ui/HelpViewer.h"
#include "ui/TabDialog.h"
#include "ui/TextBox.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "com/Date.h"
#include "com/Error.h"
#include "os/Paths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

namespace frame {

namespace {

constexpr int16_t kPageDriverCtrlMask = 2;

std::shared_ptr<ui::Control> findInside(const ui::UserControl& page, std::string_view name, int16_t index) {
    if (auto control = page.Controls().find(name, index))
        return control;
    for (const auto& control : page.Controls())
        if (const auto inner = std::dynamic_pointer_cast<ui::UserControl>(control))
            if (auto found = findInside(*inner, name, index))
                return found;
    return nullptr;
}

// The user control whose Controls hold the control: the page or a user control embedded in it.
const ui::UserControl* ownerOf(const ui::UserControl& page, const ui::Control& control) {
    for (const auto& candidate : page.Controls()) {
        if (candidate.get() == &control)
            return &page;
        if (const auto inner = std::dynamic_pointer_cast<ui::UserControl>(candidate))
            if (const auto owner = ownerOf(*inner, control))
                return owner;
    }
    return nullptr;
}

// The focus goes to the next control after this one that takes it, as a Tab key moves it, so the
// field left validates. Like a Tab it tries once: a Validate that cancels keeps the focus where it
// was, and its warning shows once.
void moveFocusOn(const ui::UserControl& page, const ui::Control& control) {
    const auto owner = ownerOf(page, control);
    if (!owner)
        return;
    bool after = false;
    for (const auto& candidate : owner->Controls()) {
        if (candidate.get() == &control) {
            after = true;
            continue;
        }
        if (after && candidate->canTakeFocus() && candidate->reachable()) {
            ui::UserInput::focus(*candidate);
            return;
        }
    }
}

// Why no input reaches the control: it or a container is hidden, or it lies on a tab not shown.
// Empty when it is shown (a disabled control is shown and takes nothing, as for a user).
std::string whyHidden(const ui::Control& control) {
    const auto name = [](const ui::Control& c) { return ControlName{c.name(), c.index()}.text(); };
    for (const ui::Control* at = &control; at;) {
        if (!at->visible())
            return at == &control ? name(control) + " is hidden"
                                  : name(control) + " lies in " + at->typeName() + " " + name(*at) + ", which is hidden";
        const auto next = at->container();
        if (!next)
            break;
        if (const auto tabs = std::dynamic_pointer_cast<ui::TabDialog>(next); tabs && !tabs->showsChild(*at)) {
            const int16_t tab = tabs->tabOf(*at);
            return name(control) + " lies on tab " + std::to_string(tab) + " \"" + tabs->tabCaption(tab) + "\" of " +
                   name(*tabs) + ", which shows tab " + std::to_string(tabs->tab()) + " \"" + tabs->caption() +
                   "\" (--tab " + std::to_string(tab) + " shows it)";
        }
        at = next.get();
    }
    return {};
}

// The frame answers the DTM's questions, so the answers are the user-message service's codes
// (its cancel is 5, not the message box's 2).
std::optional<long> answerOf(const std::string& word) {
    static const std::map<std::string, long, std::less<>> kAnswers = {
        {"yes", plinth::UserMessage::kYes},
        {"no", plinth::UserMessage::kNo},
        {"ok", plinth::UserMessage::kOk},
        {"cancel", plinth::UserMessage::kCancel},
    };
    const auto it = kAnswers.find(word);
    return it == kAnswers.end() ? std::nullopt : std::optional<long>(it->second);
}

// The caption as a user reads it: without the access-key "&", in any case.
std::string plainCaption(std::string_view caption) {
    std::string plain;
    for (const char c : caption)
        if (c != '&')
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return plain;
}

// The visible button of the page's button bar (its extra buttons too) that shows the caption;
// nothing when none does.
std::shared_ptr<ui::CommandButton> barButton(const ui::UserControl& page, std::string_view caption) {
    const auto wanted = plainCaption(caption);
    for (const auto& control : page.Controls()) {
        const auto bar = std::dynamic_pointer_cast<ui::ButtonControl>(control);
        if (!bar)
            continue;
        for (const auto& inner : bar->Controls())
            if (const auto button = std::dynamic_pointer_cast<ui::CommandButton>(inner))
                if (button->visible() && plainCaption(button->caption()) == wanted)
                    return button;
    }
    return nullptr;
}

// A command button of the page's own or of an embedded user control (a designed screen's), by
// its caption; the bar's buttons are barButton's.
std::shared_ptr<ui::CommandButton> designedButton(const ui::UserControl& surface, std::string_view caption) {
    const auto wanted = plainCaption(caption);
    for (const auto& control : surface.Controls()) {
        if (std::dynamic_pointer_cast<ui::ButtonControl>(control))
            continue;
        if (const auto button = std::dynamic_pointer_cast<ui::CommandButton>(control))
            if (button->visible() && plainCaption(button->caption()) == wanted)
                return button;
        if (const auto inner = std::dynamic_pointer_cast<ui::UserControl>(control))
            if (auto found = designedButton(*inner, caption))
                return found;
    }
    return nullptr;
}

// The grid of the page that shows a row named so in its first column, and that row.
std::pair<std::shared_ptr<ui::FlexGrid>, int32_t> gridRow(const ui::UserControl& page, std::string_view name) {
    for (const auto& control : page.Controls()) {
        if (const auto grid = std::dynamic_pointer_cast<ui::FlexGrid>(control)) {
            for (int32_t r = grid->fixedRows(); r < grid->rows(); ++r)
                if (grid->textMatrix(r, 0) == name)
                    return {grid, r};
        } else if (const auto inner = std::dynamic_pointer_cast<ui::UserControl>(control)) {
            if (auto found = gridRow(*inner, name); found.first)
                return found;
        }
    }
    return {nullptr, 0};
}

// A left click on the row's box: the rightmost cell of the row that shows a picture, brought into
// view first.
bool tickRow(const ui::UserControl& page, const std::string& name, std::string& error) {
    const auto [grid, row] = gridRow(page, name);
    if (!grid) {
        error = "the page shows no grid row " + name;
        return false;
    }
    if (const auto why = whyHidden(*grid); !why.empty()) {
        error = "--tick " + name + ": " + why;
        return false;
    }
    grid->setTopRow(row);
    grid->setRow(row);
    int32_t col = grid->cols() - 1;
    for (; col >= 0; --col) {
        grid->setCol(col);
        if (grid->cellPicture())
            break;
    }
    if (col < 0) {
        error = "the grid row " + name + " shows no box";
        return false;
    }
    const float x = static_cast<float>(grid->cellLeft()) + static_cast<float>(grid->cellWidth()) / 2;
    const float y = static_cast<float>(grid->cellTop()) + static_cast<float>(grid->cellHeight()) / 2;
    ui::UserInput::mouseDown(*grid, ui::UserInput::kLeftButton, 0, x, y);
    ui::UserInput::mouseUp(*grid, ui::UserInput::kLeftButton, 0, x, y);
    return true;
}

} // namespace

bool PageDriver::inputValue(ui::Control& control, const PageStep& step, std::string& error) {
    if (step.kind == "scroll") {
        int32_t position = 0;
        const auto& text = step.text;
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), position);
        if (failure != std::errc() || end != text.data() + text.size()) {
            error = "--scroll takes a whole number: " + text;
            return false;
        }
        ui::UserInput::scroll(control, position);
        return true;
    }
    if (auto combo = dynamic_cast<ui::ComboBox*>(&control)) {
        for (int32_t i = 0; i < combo->listCount(); ++i)
            if (combo->list(i) == step.text) {
                combo->chooseItem(i);
                return true;
            }
        error = "the list " + step.control.text() + " has no entry " + step.text;
        return false;
    }
    int year = 0, month = 0, day = 0;
    if (std::sscanf(step.text.c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3) {
        error = "--pick takes a list's entry or a date yyyy-mm-dd: " + step.text;
        return false;
    }
    com::Date date;
    if (com::trap([&] { date = com::Date::fromParts(year, month, day); })) {
        error = "--pick takes a date yyyy-mm-dd that the calendar has: " + step.text;
        return false;
    }
    if (auto e = com::trap([&] { ui::UserInput::pickDate(control, date); })) {
        error = "--pick " + step.text + ": " + e->description();
        return false;
    }
    return true;
}

template <class T>
std::shared_ptr<T> firstOf(const ui::UserControl& page) {
    for (const auto& control : page.Controls())
        if (auto found = std::dynamic_pointer_cast<T>(control))
            return found;
    return nullptr;
}

std::optional<int32_t> wholeNumber(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool clickTab(const ui::UserControl& page, const std::string& text, std::string& error) {
    const auto dialog = firstOf<ui::TabDialog>(page);
    const auto tab = wholeNumber(text);
    if (!dialog || !tab) {
        error = dialog ? "--tab takes a tab's number: " + text : "the page has no tab dialog";
        return false;
    }
    if (const auto e = com::trap([&] { dialog->clickTab(static_cast<int16_t>(*tab)); })) {
        error = "the tab dialog has no tab " + text;
        return false;
    }
    return true;
}

// The control's place on the page it lies on, through its containers.
std::pair<float, float> placeOnPage(const ui::Control& control) {
    float left = control.left();
    float top = control.top();
    for (auto container = control.container(); container && container != control.page(); container = container->container()) {
        left += container->left();
        top += container->top();
    }
    return {left, top};
}

// The text box, list or calendar the page laid over the grid's current cell, shown: in the grid's container
// or anywhere else on the page, so long as it covers the cell's place.
std::shared_ptr<ui::Control> editorOnCell(const ui::UserControl& page, const ui::FlexGrid& grid) {
    const auto [gridLeft, gridTop] = placeOnPage(grid);
    const float left = gridLeft + static_cast<float>(grid.cellLeft());
    const float top = gridTop + static_cast<float>(grid.cellTop());
    for (const auto& control : page.Controls()) {
        const bool editor = std::dynamic_pointer_cast<ui::TextBox>(control) || std::dynamic_pointer_cast<ui::ComboBox>(control) ||
                            std::dynamic_pointer_cast<ui::MonthView>(control);
        if (editor && control->visible() && placeOnPage(*control) == std::make_pair(left, top))
            return control;
    }
    return nullptr;
}

// Enter as a user presses it: KeyDown, then KeyPress with 13 while the box still has the focus
// (a page may take the key in either), then KeyUp where the focus is by then.
void pressEnter(ui::Control& box) {
    constexpr int16_t kEnter = 13;
    ui::UserInput::keyDown(box, kEnter);
    const auto page = box.page();
    if (page && page->root().focusedControl().get() == &box)
        ui::UserInput::type(box, "\r");
    ui::UserInput::keyUp(box, kEnter);
}

// GRID:ROW:COL[=TEXT]: a user clicks the cell (twice where one click opens nothing), types over
// the opened box and presses Enter or chooses the list's item, and then goes back to the grid,
// whose current cell moves one column on.
bool editCell(const ui::UserControl& page, const std::string& argument, std::string& error) {
    const auto equals = argument.find('=');
    const std::string place = argument.substr(0, equals);
    const auto first = place.find(':');
    const auto second = first == std::string::npos ? std::string::npos : place.find(':', first + 1);
    const auto grid = second == std::string::npos
                          ? nullptr
                          : std::dynamic_pointer_cast<ui::FlexGrid>(page.Controls().find(place.substr(0, first), -1));
    const auto row = second == std::string::npos ? std::nullopt : wholeNumber(place.substr(first + 1, second - first - 1));
    const auto col = second == std::string::npos ? std::nullopt : wholeNumber(place.substr(second + 1));
    if (!grid || !row || !col || *row < 0 || *row >= grid->rows() || *col < 0 || *col >= grid->cols()) {
        error = "--cell takes a grid of the page and a cell of it, GRID:ROW:COL[=TEXT]: " + argument;
        return false;
    }
    if (const auto why = whyHidden(*grid); !why.empty()) {
        error = "--cell " + argument + ": " + why;
        return false;
    }
    if (*row >= grid->fixedRows())
        grid->setTopRow(*row);
    float x = 10;
    for (int32_t c = 0; c < *col; ++c)
        x += static_cast<float>(grid->colWidth(c));
    // A fixed row stays at its own place; the others follow the fixed rows from the top row on
    // (a grid too short to scroll keeps the row below its top one).
    float y = 10;
    for (int32_t r = 0; r < std::min(*row, grid->fixedRows()); ++r)
        y += static_cast<float>(grid->rowHeight(r));
    if (*row >= grid->fixedRows())
        for (int32_t r = grid->topRow(); r < *row; ++r)
            y += static_cast<float>(grid->rowHeight(r));
    ui::UserInput::click(*grid, x, y);
    // A heading takes a click (a sort) and opens no editor.
    if (*row < grid->fixedRows()) {
        if (equals == std::string::npos)
            return true;
        error = "the cell " + place + " is a heading and opens no editor";
        return false;
    }
    auto editor = editorOnCell(page, *grid);
    if (!editor) {
        ui::UserInput::doubleClick(*grid, x, y);
        editor = editorOnCell(page, *grid);
    }
    if (equals != std::string::npos) {
        const std::string text = argument.substr(equals + 1);
        if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(editor)) {
            if (ui::UserInput::focus(*box)) {
                box->setSelStart(0);
                box->setSelLength(static_cast<int32_t>(box->text().size()));
            }
            ui::UserInput::type(*box, text);
            pressEnter(*box);
        } else if (const auto list = std::dynamic_pointer_cast<ui::ComboBox>(editor)) {
            int32_t index = -1;
            for (int32_t i = 0; i < list->listCount() && index < 0; ++i)
                if (list->list(i) == text)
                    index = i;
            if (index < 0) {
                error = "the cell's list has no item " + text;
                return false;
            }
            list->chooseItem(index);
        } else if (std::dynamic_pointer_cast<ui::MonthView>(editor)) {
            PageStep pick;
            pick.kind = "pick";
            pick.text = text;
            if (!PageDriver::inputValue(*editor, pick, error)) {
                error = "--cell " + argument + ": " + error;
                return false;
            }
        } else {
            error = "the cell " + place + " opens no editor";
            return false;
        }
    }
    ui::UserInput::focus(*grid);
    grid->setCol(*col + 1 < grid->cols() ? *col + 1 : 0);
    return true;
}

// The row a grid of the page (or of a user control on it) shows the text in, in any column; the
// compare page's value grids are aligned with the grid that shows the names.
std::optional<int32_t> rowShowing(const ui::UserControl& page, const std::string& text) {
    for (const auto& control : page.Controls()) {
        if (const auto grid = std::dynamic_pointer_cast<ui::FlexGrid>(control)) {
            for (int32_t r = grid->fixedRows(); r < grid->rows(); ++r)
                for (int32_t c = 0; c < grid->cols(); ++c)
                    if (grid->textMatrix(r, c) == text)
                        return r;
        } else if (const auto inner = std::dynamic_pointer_cast<ui::UserControl>(control)) {
            if (const auto found = rowShowing(*inner, text))
                return found;
        }
    }
    return std::nullopt;
}

// GRID:FIRST[:LAST]: the rows a user selects with a press on the first and a release on the last
// (Row and RowSel; upwards when LAST lies above FIRST).
bool selectRows(const ui::UserControl& page, const std::string& argument, std::string& error) {
    const auto first = argument.find(':');
    const auto second = first == std::string::npos ? std::string::npos : argument.find(':', first + 1);
    const auto grid = first == std::string::npos
                          ? nullptr
                          : std::dynamic_pointer_cast<ui::FlexGrid>(
                                PageDriver::find(page, ControlName{argument.substr(0, first), -1}));
    const auto rowOf = [&](const std::string& word) -> std::optional<int32_t> {
        if (auto number = wholeNumber(word))
            return number;
        return rowShowing(page, word);
    };
    const auto from = first == std::string::npos ? std::nullopt : rowOf(argument.substr(first + 1, second - first - 1));
    const auto to = second == std::string::npos ? from : rowOf(argument.substr(second + 1));
    if (!grid || !from || !to || *from < grid->fixedRows() || *to < grid->fixedRows() || *from >= grid->rows() ||
        *to >= grid->rows()) {
        error = "--rows takes a grid of the page and rows of it, GRID:FIRST[:LAST]: " + argument;
        return false;
    }
    if (const auto why = whyHidden(*grid); !why.empty()) {
        error = "--rows " + argument + ": " + why;
        return false;
    }
    grid->setRow(*from);
    grid->setRowSel(*to);
    return true;
}

PageDriver::PageDriver(FdtFrame& frame, std::shared_ptr<ui::UserControl> page)
    : m_frame(frame), m_page(std::move(page)), m_fileBar(*m_page), m_designer(m_page),
      m_helpCallsSeen(ui::HelpViewer::calls().size()) {}

std::string PageDriver::takeHelpReport() {
    std::string report;
    const auto& calls = ui::HelpViewer::calls();
    for (; m_helpCallsSeen < calls.size(); ++m_helpCallsSeen) {
        const auto& call = calls[m_helpCallsSeen];
        if (call.command != ui::HelpViewer::kDisplayTopic && call.command != ui::HelpViewer::kHelpContext)
            continue;
        if (call.file.empty()) {
            report += "Help: the page names no help file\n";
            continue;
        }
        const std::string file = os::nativePath(call.file).string();
        const std::string topic = call.command == ui::HelpViewer::kHelpContext ? " at topic " + std::to_string(call.data) : "";
        report += call.result != 0 ? "Help: " + file + " opened" + topic + "\n" : "Help: no help file " + file + "\n";
    }
    return report;
}

std::shared_ptr<ui::Control> PageDriver::actedOn(const ui::UserControl& page, const PageStep& step) {
    if (step.kind == "press") {
        if (auto button = barButton(page, step.text))
            return button;
        return designedButton(page, step.text);
    }
    if (step.kind == "click")
        return find(page, step.control);
    return nullptr;
}

std::shared_ptr<ui::Control> PageDriver::find(const ui::UserControl& page, const ControlName& name) {
    const auto dot = name.name.find('.');
    if (dot == std::string::npos)
        return findInside(page, name.name, name.index);
    const auto outer = std::dynamic_pointer_cast<ui::UserControl>(page.Controls().find(name.name.substr(0, dot)));
    if (!outer)
        return nullptr;
    return find(*outer, ControlName{name.name.substr(dot + 1), name.index});
}

bool PageDriver::run(const PageStep& step, std::string& error) {
    if (step.kind == "answer") {
        const auto answer = answerOf(step.text);
        if (!answer) {
            error = "--answer takes yes, no, ok or cancel: " + step.text;
            return false;
        }
        m_frame.answerNextQuestion(*answer);
        return true;
    }
    if (m_designer.handles(step))
        return m_designer.run(step, error);
    return m_designer.reportChanges([&] { return runOnPage(step, error); });
}

bool PageDriver::runOnPage(const PageStep& step, std::string& error) {
    if (m_fileBar.handles(step))
        return m_fileBar.run(step, error);
    if (step.kind == "tab")
        return clickTab(*m_page, step.text, error);
    if (step.kind == "cell")
        return editCell(*m_page, step.text, error);
    if (step.kind == "tick")
        return tickRow(*m_page, step.text, error);
    if (step.kind == "rows")
        return selectRows(*m_page, step.text, error);
    if (step.kind == "press") {
        auto button = barButton(*m_page, step.text);
        if (!button)
            button = designedButton(*m_page, step.text);
        if (!button) {
            error = "the page's button bar has no button " + step.text;
            return false;
        }
        ui::UserInput::click(*button);
        return true;
    }
    const auto control = find(*m_page, step.control);
    if (!control) {
        error = "the page has no control " + step.control.text();
        return false;
    }
    // A user cannot reach what the page does not show; the step would do nothing.
    if (const auto why = whyHidden(*control); !why.empty()) {
        error = "--" + step.kind + " " + step.argument + ": " + why;
        return false;
    }
    const int16_t shift = step.ctrl ? kPageDriverCtrlMask : 0;
    if (step.kind == "click")
        ui::UserInput::click(*control);
    else if (step.kind == "type") {
        // A user clicks into a box and types over what it shows, then moves on (its checks run).
        ui::UserInput::click(*control);
        const auto box = std::dynamic_pointer_cast<ui::TextBox>(control);
        if (box && ui::UserInput::focus(*box)) {
            box->setSelStart(0);
            box->setSelLength(static_cast<int32_t>(box->text().size()));
        }
        // An editable combo box's text is typed over too.
        const auto combo = std::dynamic_pointer_cast<ui::ComboBox>(control);
        if (combo && combo->style() != ui::ComboBox::kDropdownList && ui::UserInput::focus(*combo))
            combo->setText("");
        ui::UserInput::type(*control, step.text);
        moveFocusOn(*m_page, *control);
    }
    else if (step.kind == "pick" || step.kind == "scroll")
        return inputValue(*control, step, error);
    else if (step.kind == "drag") {
        const auto target = find(*m_page, step.target);
        if (!target) {
            error = "the page has no control " + step.target.text();
            return false;
        }
        ui::UserInput::dragDrop(*control, 0, 0, *target, 0, 0, shift);
    }
    return true;
}

} // namespace frame
