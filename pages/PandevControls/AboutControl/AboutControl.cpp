/*
 * Fills a page with product versions, installation details and a logo. create() only builds the
 * controls; Init takes the DTM, reads the data and connects the handlers last. fillDetails leaves
 * two version strings in members that fillProductList shows afterwards, so their order matters.
 * Both trap their own failures, as does showLogo, so a failed read there costs some content but
 * does not make Init fail.
 */
#include "PandevControls/AboutControl/AboutControl.h"

#include "PandevControls/common/FormLayout.h"
#include "core/dtm/Trace.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmInformation.h"
#include "plinth/IDtmCustomizedTypes.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/ColumnHeaderCollection.h"
#include "ui/ListItemCollection.h"
#include "ui/LoadPicture.h"
#include "ui/Screen.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Installer.h"
#include "os/Paths.h"

namespace PandevControls {

namespace {

constexpr const char* kNotRecorded = "---";
constexpr const char* kAboutControlCrLf = "\r\n";
constexpr const char* kTab = "\t";
// The DTM's own installation package and the second package of the same installation.
const std::string kOwnPackage = PandevDtm::ParameterManager::kProductCodes[0];
const std::string kSecondPackage = PandevDtm::ParameterManager::kProductCodes[1];

// Numbers of the localized labels that fillDetails fetches with text().
enum TextId : int16_t {
    kPublisherText = 1267,
    kTelephoneText = 1268,
    kInstallFolderText = 1269,
    kRegisteredText = 1270,
};

} // namespace

// The handlers are not connected here but at the end of Init, so until then the page reacts to
// neither a click nor a resize.
std::shared_ptr<AboutControl> AboutControl::create() {
    auto page = std::make_shared<AboutControl>();
    page->build();
    return page;
}

void AboutControl::build() {
    // The four numbers are left, top, width and height: the OK button ends at 7440 + 1035 = 8475,
    // inside the page's 8640. The table holds member pointers, so one static copy serves every
    // page.
    static const FormLayout<AboutControl> kForm = {
        row(&AboutControl::Label1, "Label1", {2520, 180, 4596, 252},
            {.tag = "1272", .caption = "Installed Products and Extensions:"}),
        row(&AboutControl::lvComponentView, "lvComponentView", {2520, 480, 5895, 1335}),
        row(&AboutControl::Label2, "Label2", {2520, 1920, 4692, 252}, {.tag = "1271", .caption = "Details:"}),
        row(&AboutControl::Text1, "Text1", {2520, 2160, 5895, 1572}),
        row(&AboutControl::Image1, "Image1", {120, 132, 2268, 4068}),
        row(&AboutControl::cmdOK, "cmdOK", {7440, 3840, 1035, 330}, {.tag = "110", .caption = "OK", .toolTipText = "116"}),
    };
    Move(0, 0, 8640, 4320);
    kForm.build(*this);
    lvComponentView->ColumnHeaders()->Add(0, "", "Name");
    lvComponentView->ColumnHeaders()->Add(0, "", "Version");
    Text1->setMultiLine(true);
    Text1->setScrollBars(3);
    Text1->setLocked(true);
}

void AboutControl::connectHandlers() {
    connectHandler(cmdOK->Click, &AboutControl::cmdOK_Click);
    connectHandler(Resize, &AboutControl::UserControl_Resize);
}

// All steps run inside one trap: the first one that raises skips the rest, is traced and turns the
// result into false. OK is disabled first and enabled last, so it stays disabled after a failure.
bool AboutControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        cmdOK->setEnabled(false);
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        controlOpened();
        // The type object and the schema cache have to be in place before fillDetails, which reads
        // the DTM information through both.
        m_objTypes = com::required(m_objPlinthDtm->CustomizedTypes(), "AboutControl", "The DTM has no type object");
        m_objSchemaCache = m_objPlinthDtm->SchemaCache();
        localize();
        // Has to run before fillProductList, because it sets m_sFdtVersion and
        // m_sSecondProductVersion, which the list displays.
        fillDetails();
        showLogo();
        fillProductList();
        connectHandlers();
        cmdOK->setEnabled(true);
    });
    if (!failure)
        return true;
    PandevDtm::Trace("IDtmActiveXControl_Init --> IDtmActiveXControl_Init Failed " + failure->description(),
                     PandevDtm::ServiceType::debugSupport);
    return false;
}

// The controls are disabled before the trapped part, so this happens even when a later step
// raises. In that case the remaining steps are skipped and the result is false.
bool AboutControl::PrepareToRelease() {
    beginRelease();
    disableControls();
    return !com::trap([&] {
        controlReleased();
        m_objTypes.reset();
        dropReferences();
    });
}

bool AboutControl::GetRegData(const std::string& productCode, const std::string& keyName, std::string& keyValue) {
    const auto value = os::Installer::ProductInfo(productCode, keyName);
    keyValue = value.value_or("");
    return value.has_value();
}

// The result of GetRegData can be ignored because a missing property leaves the string empty.
// fillProductList relies on this and takes an empty name to mean that no row is wanted.
std::string AboutControl::productName(const std::string& productCode) {
    std::string name;
    GetRegData(productCode, "ProductName", name);
    return name;
}

std::string AboutControl::productVersion(const std::string& productCode) {
    std::string version;
    GetRegData(productCode, "VersionString", version);
    return version;
}

// The dashes stand only for a property the installer does not have. One that exists with an empty
// value stays empty.
std::string AboutControl::recorded(const std::string& productCode, const std::string& property) {
    std::string value;
    return GetRegData(productCode, property, value) ? value : kNotRecorded;
}

// The text box is written in the last step, so a failure on the way leaves its former text instead
// of half the details.
void AboutControl::fillDetails() {
    const auto failure = com::trap([&] {
        std::shared_ptr<fdt::DtmInformation> information;
        fdt::DtmInformationConverter converter;
        // The version is looked at only after a successful read. If the read fails or there is no
        // version, m_sFdtVersion keeps its initial "1.2".
        if (converter.Read(m_objTypes->GetInformation(), information, m_objSchemaCache) && information->FDTVersion())
            m_sFdtVersion = com::CStr(com::Variant(information->FDTVersion()->major())) + "." +
                            com::CStr(com::Variant(information->FDTVersion()->minor()));
        const std::string publisher = recorded(kOwnPackage, "Publisher");
        const std::string company = recorded(kOwnPackage, "RegCompany");
        // Line breaks may come as CR LF or as LF alone. They are first reduced to LF and then
        // expanded, so "a\r\nb" becomes "a", CR LF, two tabs, "b", and no CR is doubled.
        std::string telephone = recorded(kOwnPackage, "HelpTelephone");
        const std::string folder = recorded(kOwnPackage, "InstallLocation");
        m_sSecondProductVersion = recorded(kSecondPackage, "VersionString");
        // Continuation lines of the telephone stand under the value column.
        telephone = com::Replace(com::Replace(telephone, kAboutControlCrLf, "\n"), "\n", std::string(kAboutControlCrLf) + kTab + kTab);
        // One or two tabs follow a label to bring the values into one column, so a label of
        // another length may need another count.
        std::string details = text(kPublisherText) + kTab + kTab + publisher + kAboutControlCrLf + kAboutControlCrLf;
        details += text(kTelephoneText) + kTab + kTab + telephone + kAboutControlCrLf + kAboutControlCrLf;
        details += text(kInstallFolderText) + kTab + folder + kAboutControlCrLf + kAboutControlCrLf;
        details += text(kRegisteredText) + kTab + publisher + kAboutControlCrLf;
        details += std::string(kTab) + kTab + company;
        Text1->setText(details);
    });
    if (failure)
        PandevDtm::Trace("GetRegistryInformation Failed " + failure->description(), PandevDtm::ServiceType::debugSupport);
}

void AboutControl::showLogo() {
    Image1->setStretch(true);
    // The result of the trap is dropped on purpose of the flow: without the picture file the page
    // opens with no logo.
    com::trap([&] { Image1->setPicture(ui::LoadPicture(os::programFolder() + "\\..\\MediaFiles\\FDT_DTM_Logo.jpg")); });
}

void AboutControl::fillProductList() {
    const auto failure = com::trap([&] {
        auto& columns = *lvComponentView->ColumnHeaders();
        // build() has already added these two columns, so without clearing them each would appear
        // twice.
        columns.Clear();
        columns.Add(0, "", "Name", 100);
        columns.Add(0, "", "Version", 100);
        auto& rows = *lvComponentView->ListItems();
        rows.Clear();
        // Sub-items count from the second column, so index 1 is Version, while Item(1) further
        // down is the Name column.
        const auto addRow = [&](const std::string& name, const std::string& version) {
            rows.Add(0, "", name)->setSubItem(1, version);
        };
        // A package without a recorded name gets no row, whereas the FDT row is added regardless.
        if (const std::string own = productName(kOwnPackage); !own.empty())
            addRow(own, productVersion(kOwnPackage));
        if (const std::string second = productName(kSecondPackage); !second.empty())
            addRow(second, productVersion(kSecondPackage) + " [" + m_sSecondProductVersion + "] ");
        addRow("FDT", m_sFdtVersion);
        columns.Item(1)->setWidth(200);
        columns.Item(2)->setWidth(1000);
    });
    if (failure)
        PandevDtm::Trace("UpdateListView Failed ", PandevDtm::ServiceType::debugSupport);
}

void AboutControl::cmdOK_Click() { closeRequest(); }

// Keeps the right edges 10 pixels inside the page. With 15 twips per pixel and a width of 8640, w
// is 576 - 10 = 566; the list starts at 2520 / 15 = 168, so it becomes 398 pixels or 5970 twips
// wide. The button moves to (566 - 69) * 15 = 7455.
void AboutControl::UserControl_Resize() {
    const float twipsPerPixel = static_cast<float>(ui::Screen::TwipsPerPixelX());
    const float w = width() / twipsPerPixel - 10;
    // Left edges are in twips; the widths follow the page's right edge in pixels.
    for (const auto& control : {std::static_pointer_cast<ui::Control>(lvComponentView),
                                std::static_pointer_cast<ui::Control>(Text1)}) {
        const float wide = w - control->left() / twipsPerPixel;
        // On a page narrower than the control's left edge the difference is negative, so the width
        // is held at 0.
        control->setWidth(wide > 0 ? wide * twipsPerPixel : 0);
    }
    cmdOK->setLeft((w - cmdOK->width() / twipsPerPixel) * twipsPerPixel);
}

} // namespace PandevControls
