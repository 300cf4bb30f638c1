#pragma once
// The offline configuration page (DTM function 102): the configuration form on the first tab, the
// document link tab on the second, the button bar below. It writes edited values only into the
// data set, and never sends a device command. The page owns its lock, who may edit, and the
// reactions to the kernel's and the parameter manager's events; the form and the tab do the rest.

#include "PandevControls/common/PageBase.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class TabDialog;
}

namespace PandevControls {

class ConControl;
class MiscControl;

class ConfiControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.ConfiControl";
    static constexpr int32_t kHelpContextId = 1200;

    static std::shared_ptr<ConfiControl> create();
    std::string typeName() const override { return "ConfiControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    std::shared_ptr<ui::TabDialog> SSTab1;
    std::shared_ptr<ConControl> conControl;
    std::shared_ptr<MiscControl> miscControl;

protected:
    bool admitsEditing(long level) const override;
    void setFieldsEditable(bool editable) override;
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;
    void m_objPlinthDtm_UnlockDataSet(const std::string& userName) override;

private:
    void build();
    void connectHandlers();
    // Validates, builds the document of every field and applies it to the data set; whether it
    // was applied.
    bool applyToDataSet();
    void showLockedBy(const std::string& userName);

    void ButtonControl_Apply();
    void ButtonControl_Cancel();
    void ButtonControl_OK();
    void ButtonControl_Help();
    void m_objPlinthDtm_ParameterChanged();
    void m_objParameterManager_ParameterChanged(std::string& parameterList);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_GoingOnline(bool& online);
    void SSTab1_Click(int16_t previousTab);
    void UserControl_Resize();

    // The client that held the data set when the lock was refused inside Init, before the form
    // could show it.
    std::optional<std::string> m_sLockHolder;
    bool m_bInitialised = false;
};

} // namespace PandevControls
