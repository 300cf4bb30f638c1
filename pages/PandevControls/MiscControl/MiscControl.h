#pragma once
// The "Document Link" tab of the configuration pages: one path, the file a user links to the
// device (ZEB_DOCUMENT_LINK), typed or picked with the Open dialog. The tab never writes the
// data set: the configuration form holds it, shows the variable in its box, tests the box for
// changes and puts the path into the document its host applies.
//
// The host's form owns the tab and calls its Init; the tab holds the DTM weakly and the kernel's
// objects until PrepareToRelease or its end.

#include "fdt/IDtmActiveXControl.h"
#include "ui/UserControl.h"

#include "com/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace PandevDtm {
class FunctionManager;
class Main;
class ParameterManager;
} // namespace PandevDtm
namespace plinth {
class PlinthDtmMain;
class ResourceServer;
class UserMessageService;
} // namespace plinth
namespace ui {
class CommandButton;
class CommonDialog;
class Frame;
class TextBox;
} // namespace ui

namespace PandevControls {

class MiscControl : public ui::UserControl, public fdt::IDtmActiveXControl {
public:
    // The kernel state in which a communication channel is set: the link is not edited then.
    static constexpr long kCommunicationSetState = 6;

    static std::shared_ptr<MiscControl> create();
    std::string typeName() const override { return "MiscControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // The configuration form reads and writes the box's text, background and lock.
    const std::shared_ptr<ui::TextBox>& DocumentLinkBox() const { return txtDocumentLink; }
    void DisableDocumentLink();
    void EnableDocumentLink();

    std::shared_ptr<ui::Frame> fraDocumentLink;
    std::shared_ptr<ui::TextBox> txtDocumentLink;
    std::shared_ptr<ui::CommandButton> cmdBrowse;
    std::shared_ptr<ui::CommonDialog> CommonDialog1;

private:
    void build();
    void connectHandlers();
    void ShowDocumentLink();
    void LocalizeAndApplyState();
    // The data-set value of the link, right-trimmed.
    std::string storedLink();
    void markLink();
    bool mayShowDialogs() const;

    void cmdBrowse_Click();
    void txtDocumentLink_Validate(bool& cancel);
    void UserControl_Resize();

    std::weak_ptr<PandevDtm::Main> m_objDtm;
    std::shared_ptr<plinth::PlinthDtmMain> m_objPlinthDtm;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::string m_sResourceBasePath;
    std::shared_ptr<PandevDtm::ParameterManager> m_objParameterManager;
    std::shared_ptr<PandevDtm::FunctionManager> m_objFunctionManager;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::vector<com::Connection> m_connections;
};

} // namespace PandevControls
