#pragma once
// The communication statistics page (DTM function 307): the device's counts of STX, ACK and
// BACK messages as command 95 reports them, read once at opening and again on "&Refresh". The
// page edits nothing and takes no data-set lock; it shows the data set's values, which the read
// renews.

#include "PandevControls/common/PageBase.h"

#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"

#include <cstdint>
#include <memory>
#include <string>

namespace PandevControls {

class DevCommStatistics : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.DevCommStatistics";
    static constexpr int32_t kHelpContextId = 2300;
    // The confirmation id of the statistics read.
    static constexpr int32_t kStatisticsReadId = 1955;

    static std::shared_ptr<DevCommStatistics> create();
    std::string typeName() const override { return "DevCommStatistics"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    void ReadStatistics();
    void ShowCounts();
    void ShowNoCounts();
    void ShowLogo();

    std::shared_ptr<ui::Frame> frStatistics;
    std::shared_ptr<ui::Label> lblSTXCnt;
    std::shared_ptr<ui::Label> lblACKCnt;
    std::shared_ptr<ui::Label> lblBackCnt;
    std::shared_ptr<ui::CommandButton> CmdRefresh;
    std::shared_ptr<ui::PictureBox> PicHARTLogo;
    std::shared_ptr<ui::PictureBox> PicHARTWirelessLogo;

private:
    void build();
    void connectHandlers();
    int hartVersion();
    // The logo of the device's kind at the foot beside the button bar.
    void placeLogo();
    // The read is over: Refresh usable again.
    void endRead();

    void m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result);
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_GoingOnline(bool& online);
    void ButtonControl_Cancel();
    void ButtonControl_Help();
    void CmdRefresh_Click();
    void UserControl_Resize();
};

} // namespace PandevControls
