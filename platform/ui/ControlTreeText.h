#pragma once

#include <string>

namespace ui {

class UserControl;

// A page as text, for tests and traces: the page's TypeName and size in twips, then one line per
// control, each under its container (in Controls order within it), indented two blanks for each
// container level; a tab dialog's controls under a line "Tab N "caption"" of the tab that holds
// each, the shown tab's line ending " shown". A control line: TypeName, name and
// "(index)" of an array element, the shown value (a caption or text in quotes, [x] [ ] [-],
// (o) ( )), then what is not default (disabled, hidden, locked, back=&H<colour>, tip="...",
// picture=<name>). A grid's rows follow its line, one level deeper; an embedded user control's
// controls follow it, one level deeper. With geometry each control line ends with its place and
// size in twips, " @left,top widthxheight".
struct TreeTextOptions {
    bool geometry = false;
};
std::string ControlTreeText(const UserControl& page, TreeTextOptions options = {});

} // namespace ui
