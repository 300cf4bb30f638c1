#pragma once
// One step that `pandev-frame page` runs on an open page, as the command line gives it:
// "--KIND ARG". The argument is one word of one of these shapes:
//   NAME            a control by its name, "name(i)" for an element of a control array, and
//                   "Outer.Inner" for a control of an embedded user control (the button bar's
//                   buttons are found by their names alone too)
//   NAME=TEXT       a control and a text
//   NAME@X,Y        a control and a point in it, in twips
//   A>B             a control dragged onto another
//   WORD            a word of the kind's own (an answer), or any word (a caption, a path)
//   (none)          a kind that takes no argument
// A trailing "+ctrl" holds the Ctrl key during the step. The kinds are one table; a kind names
// its shape, and a later page adds its kinds there.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frame {

struct ControlName {
    std::string name;
    int16_t index = -1;

    std::string text() const;
};

struct PageStep {
    enum class Shape { Control, Assignment, Point, Onto, Word, None };

    std::string kind;
    // As the command line gave it.
    std::string argument;
    Shape shape = Shape::Control;
    ControlName control;
    std::string text;  // Assignment's text, Word's word
    float x = 0;       // Point
    float y = 0;
    ControlName target; // Onto
    bool ctrl = false;

    // The step of a kind and its argument; nothing, with the reason, for an unknown kind or an
    // argument of another shape.
    static std::optional<PageStep> parse(std::string_view kind, std::string_view argument, std::string& error);

    struct Kind {
        const char* name;
        Shape shape;
        const char* help;
        // The words a Word step takes, "|" between them.
        const char* words = nullptr;
    };
    static const std::vector<Kind>& kinds();
    static const Kind* findKind(std::string_view name);
    // Usage lines of every kind, for --help.
    static std::string usage();
    // "WxH" in twips, both above 0.
    static std::optional<std::pair<float, float>> parseSize(std::string_view text);
};

} // namespace frame
