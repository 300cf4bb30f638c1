/*
 * Turns a step's kind and argument, as typed on the command line, into a PageStep, and prints the
 * usage from the same table. PageStep::parse looks the kind up in kKinds, takes its shape from
 * there, strips a trailing "+ctrl" and hands the rest to parseShape, which splits it at the
 * shape's separator and leaves names and numbers to parseControl and parseTwips. A part that
 * doesn't read makes the whole step fail, with the reason in the caller's error text. Just the
 * form is checked here; whether a page has the named control is found out when the step runs.
 * Nothing is kept between calls.
 */
#include "frame/program/PageStep.h"

#include "common/ValueTexts.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace frame {

namespace {

constexpr std::string_view kCtrlSuffix = "+ctrl";

// The kinds a page can be driven with; a page that needs another adds it here.
const std::vector<PageStep::Kind> kKinds = {
    {"click", PageStep::Shape::Control, "NAME        click a control (its focus, mouse down and up, Click)"},
    {"type", PageStep::Shape::Assignment, "NAME=TEXT   type the text into a control, key by key, then move the focus on"},
    {"drag", PageStep::Shape::Onto, "A>B         drag control A onto control B; on a screen in edit mode NAME@X,Y: press NAME twice, drop at X,Y of the screen"},
    {"pick", PageStep::Shape::Assignment, "NAME=ITEM|DATE  choose a list's entry, or a calendar's date (yyyy-mm-dd)"},
    {"scroll", PageStep::Shape::Assignment, "NAME=VALUE  move a slider's knob or a scroll bar's box to the value"},
    {"answer", PageStep::Shape::Word, "yes|no|ok|cancel  the answer to the next question a step raises",
     "yes|no|ok|cancel"},
    {"press", PageStep::Shape::Word, "CAPTION     press a button by its caption: the button bar's (Apply, OK, ...), the file bar's or a designed screen's"},
    {"load", PageStep::Shape::Word, "PATH        the file bar's Load, the file dialog answering PATH"},
    {"import", PageStep::Shape::Word, "PATH        the file bar's Import, the file dialog answering PATH"},
    {"save", PageStep::Shape::None, "            the file bar's Save, as its hosts save"},
    {"tab", PageStep::Shape::Word, "N           click tab N of the page's tab dialog"},
    {"cell", PageStep::Shape::Word, "GRID:ROW:COL[=TEXT]  click a grid's cell, type TEXT into its editor and press Enter (or choose the item or the date yyyy-mm-dd TEXT), then leave the cell; row 0 clicks the heading"},
    {"rows", PageStep::Shape::Word, "GRID:FIRST[:LAST]  select a grid's rows FIRST to LAST (numbers, or the names a grid of the page shows in those rows), as a press on the first and a release on the last"},
    {"tick", PageStep::Shape::Word, "NAME        click the Read/Write box of the grid row shown as NAME"},
    {"cycles", PageStep::Shape::Word, "N           let the page watch until the device answered the page's cyclic command N more times, printing the page after each"},
    {"data-set", PageStep::Shape::None, "            print the DTM's data set as it stands (what the page left in it)"},
    {"download", PageStep::Shape::None, "            the frame stores the DTM's data set, then writes it into the device (DownloadRequest), as after an edit of its own"},
    {"select", PageStep::Shape::Control, "NAME        a screen in edit mode: the designer selects the control (SelectControl); the screen designer: the node of that key selected"},
    {"key", PageStep::Shape::Word, "CODE        a screen in edit mode: the designer's key move of the selected control (37-40 arrows, 33 and 34 page up and down)"},
    {"ole-drop", PageStep::Shape::Word, "TEXT@X,Y    a screen in edit mode: a tool box item dragged from another window and dropped at X,Y of the screen"},
    {"resize", PageStep::Shape::Assignment, "NAME=WxH    a screen in edit mode: the user drags the control's sizing border to the size (twips)"},
    {"app", PageStep::Shape::Word, "KEY=TITLE   the screen designer: a new application under the root"},
    {"add", PageStep::Shape::Word, "KIND:KEY[@X,Y][>CONTAINER]  the screen designer: a designed control's node (Parameter, Sequence, Frame, Label, PictureBox, CyclicOption, Slider, TabStrip) in the container or the last application"},
    {"menu", PageStep::Shape::Word, "KEY=ITEM    the screen designer: a right click on the node, the popup menu's item picked (AddApplication, AddTab, AddFrame, AddSequence, AddPictureBox, AddParameter, AddLabel, DeleteObject)"},
    {"hold", PageStep::Shape::Word, "CODE=MS     the screen designer: the key held down MS milliseconds in the key catcher (40 arrow down; 46 Delete)"},
    {"remove", PageStep::Shape::Word, "KEY         the screen designer: the node, its subtree and their controls deleted"},
    {"row", PageStep::Shape::Word, "N           the screen designer: click property row N; prints the editor shown over it"},
    {"browse", PageStep::Shape::Word, "PATH|cancel the screen designer: the path row's button, the file dialog answering PATH or cancelled"},
    {"rename", PageStep::Shape::Word, "KEY=TEXT    the screen designer: the user edits the node's label in the tree to TEXT"},
    {"hscroll", PageStep::Shape::Word, "PX          the screen designer: the user scrolls the property list to PX pixels"},
    {"band", PageStep::Shape::Word, "LEFT,WIDTH  the screen designer: the user drags the band between the columns to LEFT and WIDTH (twips)"},
    {"adjust", PageStep::Shape::Word, "NAME=TEXT   the screen designer: the text adjusted to the parameter's type (printed with the result)"},
    {"palette", PageStep::Shape::Word, "ITEM@X,Y[>KEY]  the screen designer: the palette item dropped at X,Y of the screen, or of the control of KEY"},
    {"function", PageStep::Shape::Word, "N>KEY       the screen designer: the Functions row of command N dragged onto the node KEY"},
};

// Refuses an empty name. Dots pass because "Outer.Inner" travels as one name. The separators '=',
// '@', '>' and the brackets do not, so an argument cut in the wrong place fails here instead of
// naming an odd control.
bool validName(std::string_view name) {
    if (name.empty())
        return false;
    // The cast matters: isalnum is undefined for a negative char, which a non-ASCII letter can be.
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'))
            return false;
    return true;
}

// "name" or "name(i)".
std::optional<ControlName> parseControl(std::string_view text) {
    ControlName control;
    // Once the text is known to end with ')', it has at least two characters from the '(' on, so
    // the length computed for the digits cannot wrap below zero.
    if (const auto open = text.find('('); open != std::string_view::npos) {
        if (!text.ends_with(')'))
            return std::nullopt;
        // For "Box(12)" the bracket is at 3 and the size is 7, so two characters from position 4
        // are taken: "12".
        const auto digits = text.substr(open + 1, text.size() - open - 2);
        int value = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Empty brackets fail in from_chars, and "3a" fails because the end isn't reached. A
        // negative index is refused since -1 stands for "no index" in ControlName, and the upper
        // limit keeps the cast to int16_t from changing the value.
        if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > INT16_MAX)
            return std::nullopt;
        control.index = static_cast<int16_t>(value);
        text = text.substr(0, open);
    }
    // Checked after the index is cut off, so "(3)" fails here for its empty name.
    if (!validName(text))
        return std::nullopt;
    control.name = std::string(text);
    return control;
}

// A length no screen reaches is no size of a page ("nan", "1e11" twips).
constexpr double kMostTwips = 32767.0 * 15;

// Reads one coordinate or length. Negative values and 0 pass, as a point may need them; parseSize
// refuses them itself. The limit is 32767 * 15 = 491505 either way.
std::optional<float> parseTwips(std::string_view text) {
    const auto typed = controls::TypedNumber(text);
    // A blank at either end or a leading '+' is refused here, whatever TypedNumber makes of it.
    // The empty test comes first because front() and back() need a character.
    const bool blankOrPlus = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                                               std::isspace(static_cast<unsigned char>(text.back())) ||
                                               text.front() == '+');
    if (!typed || blankOrPlus || *typed > kMostTwips || *typed < -kMostTwips)
        return std::nullopt;
    return static_cast<float>(*typed);
}

// A word of the list ("a|b|c"); any word when there is no list.
bool oneOf(std::string_view word, const char* words) {
    if (!words)
        return true;
    std::string_view rest = words;
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        // Whole words are compared, with case: in "yes|no", "ye" matches nothing. After the last
        // word there is no bar, so substr takes all that is left and the rest becomes empty, which
        // ends the loop.
        if (rest.substr(0, bar) == word)
            return true;
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return false;
}

// Fills the fields of the step's shape and says whether the argument fits it. On false the step
// may be half filled, so the caller must drop it.
bool parseShape(PageStep& step, const PageStep::Kind& kind, std::string_view argument) {
    using Shape = PageStep::Shape;
    // Goes by the step's shape, not the kind's: parse may have turned a drag's Onto into Point.
    // The kind is needed for its word list alone.
    switch (step.shape) {
    case Shape::Word:
        step.text = std::string(argument);
        return !argument.empty() && oneOf(argument, kind.words);
    case Shape::None:
        return argument.empty();
    case Shape::Control: {
        const auto control = parseControl(argument);
        if (control)
            step.control = *control;
        return control.has_value();
    }
    case Shape::Assignment: {
        // The first '=' splits, so the text may hold more of them: "A=b=c" puts "b=c" into A. An
        // empty text ("A=") is accepted.
        const auto equals = argument.find('=');
        const auto control = parseControl(argument.substr(0, equals));
        // Must come before the text is cut: without an '=' the position is npos, and npos + 1
        // wraps to 0, which would take the whole argument as the text.
        if (equals == std::string_view::npos || !control)
            return false;
        step.control = *control;
        step.text = std::string(argument.substr(equals + 1));
        return true;
    }
    case Shape::Point: {
        // In "Box(2)@150,300" the '@' is at 6 and the comma at 10, so x is the three characters
        // from 7 and y all after the comma. The comma is looked for from the '@' on; without an
        // '@' that search finds nothing either.
        const auto at = argument.find('@');
        const auto comma = argument.find(',', at);
        if (at == std::string_view::npos || comma == std::string_view::npos)
            return false;
        const auto control = parseControl(argument.substr(0, at));
        const auto x = parseTwips(argument.substr(at + 1, comma - at - 1));
        const auto y = parseTwips(argument.substr(comma + 1));
        if (!control || !x || !y)
            return false;
        step.control = *control;
        step.x = *x;
        step.y = *y;
        return true;
    }
    case Shape::Onto: {
        // The first '>' splits; a second one would land in the target's name, which parseControl
        // refuses.
        const auto onto = argument.find('>');
        if (onto == std::string_view::npos)
            return false;
        const auto source = parseControl(argument.substr(0, onto));
        const auto target = parseControl(argument.substr(onto + 1));
        if (!source || !target)
            return false;
        step.control = *source;
        step.target = *target;
        return true;
    }
    }
    return false;
}

// The form named in parse's error message for a kind without a word list.
const char* shapeText(PageStep::Shape shape) {
    switch (shape) {
    case PageStep::Shape::Control: return "NAME";
    case PageStep::Shape::Assignment: return "NAME=TEXT";
    case PageStep::Shape::Point: return "NAME@X,Y";
    case PageStep::Shape::Onto: return "A>B";
    case PageStep::Shape::Word: return "WORD";
    case PageStep::Shape::None: return "no argument";
    }
    return "?";
}

} // namespace

// Gives the form parseControl reads: index 0 is written as "Box(0)", a negative index as the bare
// name.
std::string ControlName::text() const { return index < 0 ? name : name + "(" + std::to_string(index) + ")"; }

const std::vector<PageStep::Kind>& PageStep::kinds() { return kKinds; }

// Compares exactly, with case. The pointer leads into the constant table, so it stays good after
// the call.
const PageStep::Kind* PageStep::findKind(std::string_view name) {
    for (const auto& kind : kKinds)
        if (name == kind.name)
            return &kind;
    return nullptr;
}

// The error text is written on failure alone; on success it keeps what the caller had in it.
std::optional<PageStep> PageStep::parse(std::string_view kind, std::string_view argument, std::string& error) {
    const Kind* known = findKind(kind);
    if (!known) {
        error = "no step --" + std::string(kind);
        return std::nullopt;
    }
    PageStep step;
    step.kind = known->name;
    // Copied before "+ctrl" is cut off, so the step can be printed as it was typed.
    step.argument = std::string(argument);
    step.shape = known->shape;
    // A drag may also end at a point ("NAME@X,Y") rather than on a control.
    if (known->shape == Shape::Onto && argument.find('>') == std::string_view::npos &&
        argument.find('@') != std::string_view::npos)
        step.shape = Shape::Point;
    // Cut before the shape is read, or it would end up in a name, a number or the text: "A=x+ctrl"
    // gives the text "x" with Ctrl held. A word such as a path keeps such an ending, and a kind
    // without argument refuses it. The kind's shape is asked, so a drag to a point takes the
    // suffix as well.
    if (known->shape != Shape::Word && known->shape != Shape::None && argument.ends_with(kCtrlSuffix)) {
        step.ctrl = true;
        argument.remove_suffix(kCtrlSuffix.size());
    }
    if (!parseShape(step, *known, argument)) {
        // A word list is shown itself, as in "--answer takes yes|no|ok|cancel: maybe". Otherwise
        // the step's shape is named, so a bad drag with '@' and no '>' is told NAME@X,Y.
        error = "--" + std::string(kind) + " takes " + (known->words ? known->words : shapeText(step.shape)) + ": " +
                std::string(argument);
        return std::nullopt;
    }
    return step;
}

// "4800x3600" gives 4800 and 3600. parse doesn't call this for a resize step, whose size stays
// plain text in the step, so a bad size passes parse.
std::optional<std::pair<float, float>> PageStep::parseSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = parseTwips(text.substr(0, x));
    const auto height = parseTwips(text.substr(x + 1));
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return std::make_pair(*width, *height);
}

std::string PageStep::usage() {
    std::string out;
    for (const auto& kind : kKinds)
        out += "  --" + std::string(kind.name) + " " + kind.help + "\n";
    // parse leaves the mark in the step's text as it was typed.
    out += "  In a PATH, @project@ stands for the run's project folder (its name is known once the run made it).\n";
    return out;
}

} // namespace frame
