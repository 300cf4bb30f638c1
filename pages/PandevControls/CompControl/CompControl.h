#pragma once
// The compare page (DTM function 107): the compare view above the button bar. Read fetches the
// device's values for compare; a planning engineer carries values across in the view, and Apply
// writes the device side's carried values to the device and the data-set side's into the data
// set. The page owns its lock and the reactions to the kernel's and the parameter manager's
// events; the view keeps the rows and their marks.

#include "PandevControls/common/PageBase.h"

#include <cstddef>
#include <memory>
#include <string>

namespace PandevControls {

class CompData;

class CompControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.CompControl";
    static constexpr int32_t kHelpContextId = 1700;
    static constexpr int32_t kLoadConfigId = 1905;
    static constexpr int32_t kUploadForCompareId = 1906;

    static std::shared_ptr<CompControl> create();
    std::string typeName() const override { return "CompControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    std::shared_ptr<PandevControls::CompData> CompData;

    bool readPending() const { return m_bReadPending; }
    bool applyPending() const { return m_bApplyPending; }

protected:
    bool admitsEditing(long level) const override;
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;
    void m_objPlinthDtm_UnlockDataSet(const std::string& userName) override;

private:
    void build();
    void connectHandlers();
    // Whether each side with carried values was applied or its write started.
    bool Apply();
    void ReadFinished(bool result);
    void ApplyFinished(bool result);
    void SetBusy(bool busy);
    void FitToContent();
    // Apply and OK follow the view's changes, unless the data set is locked or the device protected.
    void enableApplyAndOK();

    void ButtonControl_Apply();
    void ButtonControl_Cancel();
    void ButtonControl_OK();
    void ButtonControl_Help();
    void ButtonControl_Read();
    void CompData_DataApplyNecessary();
    void m_objParameterManager_ParameterChanged(std::string& parameterList);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void m_objParameterManager_SequenceFinished(int32_t& action, bool& result);
    void m_objParameterManager_GoingOnline(bool& online);
    void m_objParameterManager_RestoreData();
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void UserControl_Resize();

    bool m_bReadPending = false;
    bool m_bApplyPending = false;
    // The device's words on the commands of the running read that failed, the last one of each
    // command, which the read's failure names.
    std::string m_sReadAnswer;
    std::string m_sReadAnswerCommand;
    std::size_t m_readAnswerStart = 0;
    // The HART read-only mode under a QX512 parent: no carried value may reach the device.
    bool m_bWriteProtected = false;
};

} // namespace PandevControls
