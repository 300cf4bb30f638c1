#pragma once
// The about page (DTM function 110): the installation's products with their versions, the FDT
// version the DTM supports, the details of the DTM's installation package and a logo. It reads
// the installer's product records and the DTM's type information; it takes no data-set lock and
// has no button bar, only its OK button, which asks the frame to close it.

#include "PandevControls/common/PageBase.h"

#include "ui/CommandButton.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/TextBox.h"

#include <memory>
#include <string>

namespace plinth {
class IDtmCustomizedTypes;
}

namespace PandevControls {

class AboutControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.AboutControl";

    static std::shared_ptr<AboutControl> create();
    std::string typeName() const override { return "AboutControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // One installer property of one product (by its packed product code): false, with an empty
    // value, when the installer has none.
    bool GetRegData(const std::string& productCode, const std::string& keyName, std::string& keyValue);

    std::shared_ptr<ui::Label> Label1;
    std::shared_ptr<ui::ListView> lvComponentView;
    std::shared_ptr<ui::Label> Label2;
    std::shared_ptr<ui::TextBox> Text1;
    std::shared_ptr<ui::Image> Image1;
    std::shared_ptr<ui::CommandButton> cmdOK;

private:
    void build();
    void connectHandlers();
    void fillDetails();
    void showLogo();
    void fillProductList();
    std::string productName(const std::string& productCode);
    std::string productVersion(const std::string& productCode);
    // The value of the own package's property, "---" when it has none.
    std::string recorded(const std::string& productCode, const std::string& property);

    void cmdOK_Click();
    void UserControl_Resize();

    std::shared_ptr<plinth::IDtmCustomizedTypes> m_objTypes;
    std::string m_sFdtVersion = "1.2";
    std::string m_sSecondProductVersion = "---";
};

} // namespace PandevControls
