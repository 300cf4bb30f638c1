#pragma once
// Captions and tool tips of a page in the user's language. Designers put a resource id where
// the text belongs: a control's caption id in its Tag, a tool tip's id in ToolTipText, a tab
// dialog's first tab caption id in its Tag (tab i takes id + i). Every property is read and
// written by name, each access on its own, so a control without the property, or an id beyond
// 16 bits, keeps its design text and the walk goes on.

#include <memory>
#include <string>

namespace plinth {
class ResourceServer;
}
namespace ui {
class UserControl;
}

namespace controls {

// Every control of the page's Controls, in their order, by class: a Menu's numeric Caption; a
// TabStrip's tabs (Tag gives the caption, ToolTipText the tool tip); a Toolbar's buttons (Tag gives
// the tool tip); a ListView's column headers (Tag gives the text); any other control's Tag gives
// its Caption (a Frame's tool tip too), and its numeric ToolTipText its tool tip.
void LocalizeControls(ui::UserControl& page, const std::shared_ptr<plinth::ResourceServer>& resourceServer,
                      const std::string& basePath);

// The same walk, except that a tab dialog ("SSTab") numbers its tabs: tab i takes the text of its
// Tag + i as caption and of its ToolTipText + i as tool tip; tab 0 is selected at the end.
void LocalizeTabControls(ui::UserControl& page, const std::shared_ptr<plinth::ResourceServer>& resourceServer,
                         const std::string& basePath);

} // namespace controls
