#pragma once
// The identification page (DTM function 101): the device's identity from the data set with the
// texts of its codes, its transducer limits and revision levels, four more fields for HART 7
// devices, a picture of the device and a free comment. The comment is the only field a user
// edits; OK writes it back into the data set as ZEB_COMMENT.

#include "PandevControls/common/PageBase.h"
#include "core/device/ShownValue.h"

#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"

#include "com/Variant.h"

#include <memory>
#include <string>

namespace fdt {
class DtmVariable;
}

namespace PandevControls {

class IdentControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.IdentControl";
    static constexpr int32_t kHelpContextId = 1100;
    static constexpr float kHeight = 5800;
    static constexpr float kHart7Height = 7650;
    static constexpr float kBarHeight = 945;

    static std::shared_ptr<IdentControl> create();
    std::string typeName() const override { return "IdentControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // Every field from the data set.
    void FillIdentification();
    // The field of one changed variable.
    void ShowChangedVariable(const std::shared_ptr<fdt::DtmVariable>& variable);
    // The variable's value, or the text of its code when its parameter names a code table; "-/-"
    // for a value the device never gave.
    std::string CodeText(const std::string& name);
    // "<hardware revision> - <physical signaling>", or "-/-".
    std::string HardwareRevisionText();
    // The field of the variable from the data set, if the page shows it.
    void ShowIdentificationValue(const std::string& name);
    void ShowDevicePicture();
    void LockIdentificationFields();
    // The variables document of the comment as the box holds it; empty when it cannot be built.
    std::string CommentVariablesDocument();
    // "<manufacturer>_<device type>_V<version>" of the DTM's device type.
    std::string DeviceTypeToolTip();

    std::shared_ptr<ui::Frame> fraContainer;
    std::shared_ptr<ui::Frame> fraDevice;
    std::shared_ptr<ui::TextBox> txtManufacturer;
    std::shared_ptr<ui::TextBox> txtManufacturerId;
    std::shared_ptr<ui::TextBox> txtDeviceType;
    std::shared_ptr<ui::TextBox> txtDeviceID;
    std::shared_ptr<ui::TextBox> txtFinalAssemblyNo;
    std::shared_ptr<ui::TextBox> txtTag;
    std::shared_ptr<ui::TextBox> txtLongTag;
    std::shared_ptr<ui::Frame> fraTransducer;
    std::shared_ptr<ui::TextBox> txtUnitsForLimitsAndSpan;
    std::shared_ptr<ui::TextBox> txtLowerLimit;
    std::shared_ptr<ui::TextBox> txtUpperLimit;
    std::shared_ptr<ui::TextBox> txtMiminumSpan;
    std::shared_ptr<ui::TextBox> txtSerialNumber;
    std::shared_ptr<ui::Frame> fraRevision;
    std::shared_ptr<ui::TextBox> txtSoftwareRevision;
    std::shared_ptr<ui::TextBox> txtHardwareRevision;
    std::shared_ptr<ui::TextBox> txtDeviceRevision;
    std::shared_ptr<ui::TextBox> txtUniversalCommands;
    std::shared_ptr<ui::Frame> fraHart7;
    std::shared_ptr<ui::TextBox> txtMaxNoOfDeviceVariables;
    std::shared_ptr<ui::TextBox> txtWriteProtectMode;
    std::shared_ptr<ui::TextBox> txtPrivateLableDistributorCode;
    std::shared_ptr<ui::TextBox> txtDeviceProfile;
    std::shared_ptr<ui::TextBox> txtComment;
    std::shared_ptr<ui::Image> Image1;
    std::shared_ptr<ui::PictureBox> PicHARTLogo;
    std::shared_ptr<ui::PictureBox> PicHARTWirelessLogo;

protected:
    bool admitsEditing(long level) const override;
    // Only the comment is ever editable.
    void setFieldsEditable(bool editable) override;
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;

private:
    void build();
    void connectHandlers();
    com::Variant value(const std::string& name);
    PandevDtm::ValueOrigin origin(const std::string& name);
    // The value as the page shows it (ShownParameterText): a value never read is "-/-".
    std::string shown(const std::string& name, const PandevDtm::ValueFormat& format = {});
    std::string limitText(const std::string& name);
    std::string tableText(const std::string& name, int32_t table);
    std::string hexText(const std::string& name);
    int hartVersion();

    void m_objPlinthDtm_ParameterChanged();
    void m_objParameterManager_ParameterChanged(std::string& parameterList);
    void ButtonControl_OK();
    void ButtonControl_Cancel();
    void ButtonControl_Help();
    void PicHARTLogo_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Image1_MouseMove(int16_t button, int16_t shift, float x, float y);
    void UserControl_Resize();
};

} // namespace PandevControls
