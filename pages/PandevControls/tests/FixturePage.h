#pragma once
// A page as every page of the library is written, with a few fields and the common steps in
// their documented order; it lets the tests open, lock, localise and release a page through the
// stand-in frame.

#include "PandevControls/common/PageBase.h"

#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

#include "com/ClassRegistry.h"

#include <memory>
#include <string>

namespace PandevControls::testing {

class FixturePage : public PageBase {
public:
    static constexpr const char* kProgId = "PandevTest.FixturePage";
    // A page that, as the diagnosis page, takes the lock without handling the lock events.
    static constexpr const char* kQuietProgId = "PandevTest.QuietFixturePage";
    // A page whose opening fails after it took the lock.
    static constexpr const char* kFailingProgId = "PandevTest.FailingFixturePage";

    static std::shared_ptr<FixturePage> create(bool handlesLockEvents = true, bool failsToOpen = false);
    static void registerClasses(com::ClassRegistry& registry);

    std::string typeName() const override { return "FixturePage"; }
    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    std::shared_ptr<ui::Frame> fraGeneral;
    std::shared_ptr<ui::Label> lblTag;
    std::shared_ptr<ui::TextBox> txtTag;
    std::shared_ptr<ui::TextBox> txtPath;

protected:
    bool admitsEditing(long level) const override;

private:
    void build();
    void connectHandlers();
    void ButtonControl_Cancel();
    void ButtonControl_Close();
    void ButtonControl_Help();

    bool m_handlesLockEvents = true;
    bool m_failsToOpen = false;
};

} // namespace PandevControls::testing
