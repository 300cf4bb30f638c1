#pragma once
// A host of the configuration form as the configuration pages place it: the form and the
// document link tab on the page, the tab handed to the form before both are initialised, the
// form released with the page. The tests reach the form's host members through it.

#include "PandevControls/common/PageBase.h"

#include "com/ClassRegistry.h"

#include <memory>
#include <string>

namespace PandevControls {
class ConControl;
class MiscControl;
} // namespace PandevControls

namespace PandevControls::testing {

class FormHostPage : public PageBase {
public:
    static constexpr const char* kProgId = "PandevTest.FormHostPage";

    static std::shared_ptr<FormHostPage> create();
    static void registerClasses(com::ClassRegistry& registry);

    std::string typeName() const override { return "FormHostPage"; }
    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    std::shared_ptr<ConControl> form;
    std::shared_ptr<MiscControl> documentLink;
    bool formOpened = false;
    bool documentLinkOpened = false;

private:
    void build();
};

} // namespace PandevControls::testing
