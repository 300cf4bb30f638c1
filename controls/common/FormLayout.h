#pragma once
// A page's or an editor's controls declared once, as data: one row a control, with its class
// (through the member that keeps it), name, container, place and size in twips, the resource id in its Tag,
// its design-time caption (or text) and tool tip. Building the page walks the rows in order, so
// containers come before what they hold, and the localisation walk later reads the Tags.
//
//   const FormLayout<AboutControl> kForm = {
//       row(&AboutControl::Label1, "Label1", {2520, 180, 4596, 252}, {.tag = "1272", .caption = "Details:"}),
//   };
//   kForm.build(*this);

#include "ui/CaptionedControl.h"
#include "ui/Control.h"
#include "ui/TextBox.h"
#include "ui/UserControl.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

struct Bounds {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

struct DesignTexts {
    std::string_view tag = {};
    // A caption, or a text box's text.
    std::string_view caption = {};
    std::string_view toolTipText = {};
    // The control it lies in; the page when empty.
    std::string_view container = {};
};

template <class Page>
struct FormRow {
    std::function<std::shared_ptr<ui::Control>(Page&, const std::shared_ptr<ui::Control>&)> create;
    std::string_view name;
    Bounds bounds;
    DesignTexts texts;
};

// A row of a control kept in a member of the page.
template <class Page, class T>
FormRow<Page> row(std::shared_ptr<T> Page::*member, std::string_view name, Bounds bounds, DesignTexts texts = {}) {
    return {[member, name](Page& page, const std::shared_ptr<ui::Control>& container) {
                page.*member = page.template add<T>(std::string(name), container);
                return std::static_pointer_cast<ui::Control>(page.*member);
            },
            name, bounds, texts};
}

// A row of a control the page's code never touches (a plain label).
template <class T, class Page>
FormRow<Page> plain(std::string_view name, Bounds bounds, DesignTexts texts = {}) {
    return {[name](Page& page, const std::shared_ptr<ui::Control>& container) {
                return std::static_pointer_cast<ui::Control>(page.template add<T>(std::string(name), container));
            },
            name, bounds, texts};
}

template <class Page>
class FormLayout {
public:
    FormLayout(std::initializer_list<FormRow<Page>> rows) : m_rows(rows) {}

    void build(Page& page) const {
        for (const auto& row : m_rows) {
            const auto container =
                row.texts.container.empty() ? nullptr : page.Controls().Item(row.texts.container);
            const auto control = row.create(page, container);
            control->Move(row.bounds.left, row.bounds.top, row.bounds.width, row.bounds.height);
            control->setTag(std::string(row.texts.tag));
            control->setToolTipText(std::string(row.texts.toolTipText));
            if (row.texts.caption.empty())
                continue;
            if (const auto captioned = std::dynamic_pointer_cast<ui::CaptionedControl>(control))
                captioned->setCaption(std::string(row.texts.caption));
            else if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(control))
                box->setText(std::string(row.texts.caption));
        }
    }

private:
    std::vector<FormRow<Page>> m_rows;
};

} // namespace controls
