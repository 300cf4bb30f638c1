#pragma once
// The device commands tab of the online parameterization page: four single device actions, each
// behind its own Apply button (process value as lower or upper range value, EEPROM burn or
// restore, master reset). The tab sends nothing: a click raises its event and the host asks the
// user, sends the commands and reports back into the tab's status list. It also shows whether the
// device requires EEPROM control (bit 1 of FLAGS).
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
class Main;
class ParameterManager;
} // namespace PandevDtm
namespace fdt {
class VariablesDocument;
}
namespace plinth {
class PlinthDtmMain;
class ResourceServer;
} // namespace plinth
namespace ui {
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
} // namespace ui

namespace PandevControls {

class CmdControl : public ui::UserControl, public fdt::IDtmActiveXControl {
public:
    static constexpr int16_t kEepromRequiredText = 1138;
    static constexpr int16_t kEepromNotRequiredText = 1149;

    static std::shared_ptr<CmdControl> create();
    std::string typeName() const override { return "CmdControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    void SetEepromControlRequired(bool required);
    void ShowVariables(const std::shared_ptr<fdt::VariablesDocument>& document);
    void AddStatusLine(const std::string& text);
    void DisableCommands();
    void EnableCommands();

    // True asks for a burn (shadow RAM into EEPROM), False for a restore.
    com::Event<bool&> BurnEEPROM;
    com::Event<> ApplyLowerLimit;
    com::Event<> Reset;
    com::Event<> ApplyUpperLimit;

    std::shared_ptr<ui::Frame> fraOuter;
    std::shared_ptr<ui::Frame> fraLowerLimit;
    std::shared_ptr<ui::CommandButton> cmdApplyLowerLimit;
    std::shared_ptr<ui::Label> Label1;
    std::shared_ptr<ui::Frame> fraUpperLimit;
    std::shared_ptr<ui::CommandButton> cmdApplyUpperLimit;
    std::shared_ptr<ui::Label> Label2;
    std::shared_ptr<ui::Frame> fraEEPROM;
    std::shared_ptr<ui::Label> Label7;
    std::shared_ptr<ui::Label> Label6;
    std::shared_ptr<ui::OptionButton> optEEPROM;
    std::shared_ptr<ui::Label> Label3;
    std::shared_ptr<ui::OptionButton> optShadowRAM;
    std::shared_ptr<ui::Label> Label4;
    std::shared_ptr<ui::CommandButton> cmdApplyEEPROM;
    std::shared_ptr<ui::Frame> fraReset;
    std::shared_ptr<ui::CommandButton> cmdApplyReset;
    std::shared_ptr<ui::Label> Label5;
    std::shared_ptr<ui::Label> Label8;
    std::shared_ptr<ui::ComboBox> statusList;

private:
    void build();
    void connectHandlers();
    std::string text(int16_t id) const;
    void setCommandsEnabled(bool enabled);
    void cmdApplyEEPROM_Click();
    void UserControl_Resize();

    std::weak_ptr<PandevDtm::Main> m_objDtm;
    std::shared_ptr<plinth::PlinthDtmMain> m_objPlinthDtm;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::string m_sResourceBasePath;
    std::shared_ptr<PandevDtm::ParameterManager> m_objParameterManager;
    std::vector<com::Connection> m_connections;
};

} // namespace PandevControls
