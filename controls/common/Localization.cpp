/*
 * Replaces resource ids in a page's control properties with texts from the resource server. Both
 * public functions end in one Localizer walk and differ only in the numberTabs flag, which decides
 * whether TabStrip or SSTab controls get their special treatment. The walk picks the properties by
 * the control's type name, and textFromId does each replacement. Failures are trapped close to the
 * property access, so one control cannot stop the walk.
 */
#include "common/Localization.h"

#include "plinth/ResourceServer.h"
#include "ui/Control.h"
#include "ui/UserControl.h"

#include "com/Conversions.h"
#include "com/Dispatchable.h"
#include "com/Error.h"

#include <optional>
#include <string_view>

namespace controls {

namespace {

class Localizer {
public:
    Localizer(plinth::ResourceServer& server, const std::string& basePath, bool numberTabs)
        : m_server(server), m_basePath(basePath), m_numberTabs(numberTabs) {}

    void walk(ui::UserControl& page) {
        for (const auto& control : page.Controls())
            localize(*control);
    }

private:
    // With m_numberTabs set a TabStrip falls through to localizePlain, and without it an SSTab
    // does.
    void localize(ui::Control& control) {
        const std::string type = control.typeName();
        if (type == "Menu")
            textFromId(control, "Caption", "Caption");
        else if (type == "TabStrip" && !m_numberTabs)
            forEachItem(control, "Tabs", [this](com::Dispatchable& tab) {
                textFromId(tab, "Tag", "Caption");
                textFromId(tab, "ToolTipText", "ToolTipText");
            });
        else if (type == "Toolbar")
            forEachItem(control, "Buttons", [this](com::Dispatchable& button) { textFromId(button, "Tag", "ToolTipText"); });
        else if (type == "ListView")
            forEachItem(control, "ColumnHeaders", [this](com::Dispatchable& header) { textFromId(header, "Tag", "Text"); });
        else if (type == "SSTab" && m_numberTabs)
            numberTabs(control);
        else
            localizePlain(control, type == "Frame");
    }

    void localizePlain(ui::Control& control, bool isFrame) {
        const bool captioned = textFromId(control, "Tag", "Caption");
        // Copies the translated caption, so it has to follow the Caption step. It also replaces a
        // tool tip id the frame had, before the next line reads that property.
        if (isFrame && captioned)
            com::trap([&] { control.invokePut("ToolTipText", control.invoke("Caption")); });
        textFromId(control, "ToolTipText", "ToolTipText");
    }

    // Tab i of the dialog shows the text of (Tag + i), its tool tip the text of (ToolTipText + i).
    void numberTabs(ui::Control& dialog) {
        int32_t tabs = 0;
        if (com::trap([&] { tabs = com::CInt(dialog.invoke("Tabs")); }))
            return;
        for (int16_t i = 0; i < tabs; ++i) {
            // The dialog's Caption belongs to its current tab, so each tab is selected before its
            // text is written. With Tag 1200, tab 2 takes text 1202. A tab that cannot be selected
            // is skipped, or its text would land on another tab.
            if (com::trap([&] { dialog.invokePut("Tab", com::Variant(i)); }))
                continue;
            textFromId(dialog, "Tag", "Caption", i);
            textFromId(dialog, "ToolTipText", "ToolTipText", i);
        }
        // The loop leaves the last tab selected; this puts the first one back in front.
        com::trap([&] { dialog.invokePut("Tab", com::Variant(int16_t{0})); });
    }

    template <class Step>
    void forEachItem(ui::Control& control, std::string_view collectionName, Step step) {
        std::shared_ptr<com::Dispatchable> items;
        long count = 0;
        // A missing collection, or one without a count, ends the work on this control only.
        if (com::trap([&] {
                items = control.invoke(collectionName).objectAs<com::Dispatchable>();
                if (items)
                    count = com::CLng(items->invoke("Count"));
            }))
            return;
        // These collections count from 1.
        for (long i = 1; i <= count; ++i) {
            std::vector<com::Variant> args{com::Variant(static_cast<int32_t>(i))};
            std::shared_ptr<com::Dispatchable> item;
            if (com::trap([&] { item = items->invoke("Item", args).objectAs<com::Dispatchable>(); }) || !item)
                continue;
            step(*item);
        }
    }

    // When the source property holds a resource id (plus the offset, within 16 bits), the target
    // property takes its text; true when it did.
    bool textFromId(com::Dispatchable& object, std::string_view source, std::string_view target, int16_t offset = 0) {
        bool done = false;
        com::trap([&] {
            const com::Variant value = object.invoke(source);
            if (value.isEmpty() || !com::IsNumeric(value))
                return;
            // The sum is formed in 32 bits and then narrowed by CInt, which raises instead of
            // wrapping: 32767 + 1 fails and the design text stays.
            const int16_t id = com::CInt(com::Variant(static_cast<int32_t>(com::CInt(value)) + offset));
            object.invokePut(target, com::Variant(m_server.GetText(id, m_basePath)));
            // Set last, so a failure in reading, converting or writing reports false.
            done = true;
        });
        return done;
    }

    // References are enough, because the Localizer lives only for the one walk started in
    // localize.
    plinth::ResourceServer& m_server;
    const std::string& m_basePath;
    bool m_numberTabs;
};

void localize(ui::UserControl& page, const std::shared_ptr<plinth::ResourceServer>& server, const std::string& basePath,
              bool numberTabs) {
    // Without a resource server the page keeps its design texts.
    if (!server)
        return;
    Localizer(*server, basePath, numberTabs).walk(page);
}

} // namespace

void LocalizeControls(ui::UserControl& page, const std::shared_ptr<plinth::ResourceServer>& resourceServer,
                      const std::string& basePath) {
    localize(page, resourceServer, basePath, false);
}

void LocalizeTabControls(ui::UserControl& page, const std::shared_ptr<plinth::ResourceServer>& resourceServer,
                         const std::string& basePath) {
    localize(page, resourceServer, basePath, true);
}

} // namespace controls
