#pragma once
// The configuration form: the identity texts, range, units, transfer function, damping, date of
// last change, polling address and change counter of the device in the data set, and for HART 7
// devices its country, SI-units setting and clock. The two configuration pages place it on a
// tab, hand it their "Document Link" tab, call its Init and PrepareToRelease, and drive it
// through the host members below: they ask it to check every field and for the variables
// document of its values, and apply that document themselves.
//
// The host's form owns it. The form holds the DTM weakly and the kernel's objects, its table
// server and the document link tab until PrepareToRelease. Field handlers hold the form weakly.
// Split by concern: fields and modes here, ConControl_Input.cpp the field handlers,
// ConControl_Documents.cpp the checks and the variables documents.

#include "PandevControls/ConControl/CloseKind.h"
#include "common/CodeList.h"

#include "fdt/CountryCodeTable.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/IDtmActiveXControl.h"
#include "ui/UserControl.h"

#include "com/Collection.h"
#include "com/Event.h"
#include "com/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fdt {
class CharacterCodeConverter;
class DtmVariable;
class VariablesDocument;
} // namespace fdt
namespace PandevDtm {
class FunctionManager;
class Main;
class ParameterManager;
} // namespace PandevDtm
namespace PandevTables {
class Server;
class TableEntry;
} // namespace PandevTables
namespace plinth {
class PlinthDtmMain;
class ResourceServer;
class UserMessageService;
} // namespace plinth
namespace ui {
class CheckBox;
class ComboBox;
class Control;
class DatePicker;
class Frame;
class Label;
class MonthView;
class TextBox;
} // namespace ui

namespace PandevControls {

class MiscControl;

class ConControl : public ui::UserControl, public fdt::IDtmActiveXControl {
public:
    using TableEntries = com::Collection<std::shared_ptr<PandevTables::TableEntry>>;

    static constexpr float kFormWidth = 8910;
    static constexpr float kFormHeight = 6720;
    // Kernel states from this one on have a communication channel set.
    static constexpr long kCommunicationSetState = 6;

    static std::shared_ptr<ConControl> create();
    std::string typeName() const override { return "ConControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // --- host members ---
    CloseKind closeKind() const { return m_closeKind; }
    void setCloseKind(CloseKind kind) { m_closeKind = kind; }
    // Whether a communication channel was set when Init ran; fixed for the form's life.
    bool CommunicationIsSet() const { return m_bCommunicationIsSet; }
    // A host that writes into the data set only (the offline configuration page): the close's
    // "Apply them now?" stores there too and never sends a device command, channel or not.
    void SetDataSetOnly(bool dataSetOnly) { m_bDataSetOnly = dataSetOnly; }
    // The host's "Document Link" tab, handed in before Init; its box is the link's field.
    void DocumentLinkTab(const std::shared_ptr<MiscControl>& tab) { m_objDocumentLinkTab = tab; }
    void SetReadOnlyMode();
    void SetEditableMode();
    // Checks the fields a user types into and the unit and transfer-function choices; shows the
    // first finding, puts the focus on its field and answers False.
    bool ValidateAll();
    // The variables document of every field, or of the changed ones only; "" when it holds no
    // variable, or when it cannot be built (a message then says why). Typed only: of the fields
    // the user changed, the others left out.
    std::string ChangedValuesDocument(bool changedOnly, bool typedOnly = false);
    // Whether the link in the box differs from the data set; a host applying the link asks first
    // and tells DocumentLinkApplied afterwards.
    bool DocumentLinkChanged();
    // The DTM offers the linked document as a function: its function list is rebuilt.
    void DocumentLinkApplied();
    // Every field from the data set but those the user typed into and has not applied, which keep
    // what was typed; change marks untouched.
    void GetLatestValues();
    // The fields of the variables of a changed-parameters document, in its order; a field the user
    // typed into and has not applied keeps what was typed and its mark, unless the host is
    // writing the form's own values.
    void ShowVariables(const std::shared_ptr<fdt::VariablesDocument>& document);
    // The host's write of the form's values, from the moment it sends them until the data set holds
    // what was taken: what reaches the fields meanwhile is what the user applied (or what the
    // device made of it), and every field shows it, unmarked.
    void SetOwnWrite(bool writing) { m_bOwnWrite = writing; }
    // A document of the form's values into the data set, as the form's own write.
    void ApplyToDataSet(const std::string& document);
    void AddStatusLine(const std::string& text);
    // Whether a field the user changed still differs from the data set.
    bool HasChanges();

    // --- inside the form ---
    const std::shared_ptr<TableEntries>& UnitTable();
    const std::shared_ptr<TableEntries>& TransferFunctionTable();
    const std::shared_ptr<TableEntries>& SIUnitsTable();
    static bool IsOutOfFloatRange(double x);
    void ShowVariable(const std::shared_ptr<fdt::DtmVariable>& variable);

    std::shared_ptr<ui::Frame> Frame5;
    std::shared_ptr<ui::Frame> Frame1;
    std::shared_ptr<ui::Frame> Frame2;
    std::shared_ptr<ui::Frame> Frame3;
    std::shared_ptr<ui::Frame> Frame4;
    std::shared_ptr<ui::Frame> FrRealTimeClock;
    std::shared_ptr<ui::TextBox> txtMessage;
    std::shared_ptr<ui::TextBox> txtLongTag;
    std::shared_ptr<ui::TextBox> txtDescriptor;
    std::shared_ptr<ui::TextBox> txtTransducerSerialNo;
    std::shared_ptr<ui::TextBox> txtFinalAssemblyNo;
    std::shared_ptr<ui::ComboBox> cmbPVUnit;
    std::shared_ptr<ui::ComboBox> cmbRangeUnit;
    std::shared_ptr<ui::TextBox> txtLowerRange;
    std::shared_ptr<ui::TextBox> txtUpperRange;
    std::shared_ptr<ui::ComboBox> cmbTransferFunction;
    std::shared_ptr<ui::TextBox> txtDamping;
    std::shared_ptr<ui::CheckBox> ChkBox_HARTReadOnly;
    std::shared_ptr<ui::Label> LblHART_ReadOnly;
    std::shared_ptr<ui::TextBox> txtPollingAddress;
    std::shared_ptr<ui::TextBox> txtPollingState;
    std::shared_ptr<ui::TextBox> txtTag;
    std::shared_ptr<ui::ComboBox> cmbDate;
    std::shared_ptr<ui::MonthView> MonthView1;
    std::shared_ptr<ui::TextBox> txtConfigChangeCounter;
    std::shared_ptr<ui::ComboBox> statusList;
    std::shared_ptr<ui::ComboBox> CmbCountryCode;
    std::shared_ptr<ui::ComboBox> CmbSIUnits;
    std::shared_ptr<ui::DatePicker> DTPRealDate;
    std::shared_ptr<ui::DatePicker> DTPRealTime;
    std::shared_ptr<ui::Label> lblDateofLastSet;
    std::shared_ptr<ui::Label> lblTimeoflastset;
    std::shared_ptr<ui::Label> lblRTCFlagStatus;

private:
    void build();
    void connectHandlers();
    // Connects a handler that holds the form weakly and returns at once once the form released.
    template <class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (ConControl::*handler)(Params...));

    // The text the form shows for the data set's value: "-/-" for one the device never gave.
    std::string storedText(const std::string& name);
    bool neverRead(const std::string& name);
    // The field of a value never read that the user left alone.
    bool noEntry(const ui::Control& field, const std::string& name);
    // Selects the code's line; a code never read on "-/-", holding it.
    void showCode(controls::CodeList& codes, ui::ComboBox& list, const std::string& name);
    com::Variant value(const std::string& name);
    std::string text(int16_t id) const;
    bool isHart7();
    // The link's box on the document link tab; nothing before the host handed the tab in.
    std::shared_ptr<ui::TextBox> documentLinkBox() const;
    void ShowLastStatusInformation();
    const com::Collection<fdt::CountryCodeTable::Country>& CountryList();
    // The country name of a four-digit COUNTRY_CODE; "" when it names none.
    std::string countryNameOf(int16_t code);
    // The COUNTRY_CODE number of the chosen country; on "-/-" the code the data set holds, 0 when
    // it holds none.
    int16_t chosenCountryNumber();
    void selectCountry(int16_t code);
    // Whether the country list shows the data set's own code: "-/-", or the line of a code that
    // names no country.
    bool showsDeviceCountryCode() const;
    std::string pollingStateText();
    void showUserDialog(const std::string& message);

    // Field handlers (ConControl_Input.cpp).
    void txtTag_KeyPress(int16_t& key);
    void txtMessage_KeyPress(int16_t& key);
    void txtDescriptor_KeyPress(int16_t& key);
    void txtFinalAssemblyNo_KeyPress(int16_t& key);
    void txtTransducerSerialNo_KeyPress(int16_t& key);
    void txtLowerRange_KeyPress(int16_t& key);
    void txtUpperRange_KeyPress(int16_t& key);
    void txtDamping_KeyPress(int16_t& key);
    void txtTag_Validate(bool& cancel);
    void txtMessage_Validate(bool& cancel);
    void txtDescriptor_Validate(bool& cancel);
    void txtLongTag_Validate(bool& cancel);
    void txtFinalAssemblyNo_Validate(bool& cancel);
    void txtTransducerSerialNo_Validate(bool& cancel);
    void txtLowerRange_Validate(bool& cancel);
    void txtUpperRange_Validate(bool& cancel);
    void txtDamping_Validate(bool& cancel);
    void cmbPVUnit_Validate(bool& cancel);
    void cmbRangeUnit_Validate(bool& cancel);
    void cmbTransferFunction_Validate(bool& cancel);
    void CmbCountryCode_Validate(bool& cancel);
    void CmbSIUnits_Validate(bool& cancel);
    void cmbDate_DropDown();
    void MonthView1_DateClick(com::Date date);
    void MonthView1_LostFocus();
    void DTPRealDate_Change();
    void DTPRealTime_Change();
    void ChkBox_HARTReadOnly_Click();
    void UserControl_Resize();
    // Upper-cased, cut to the longest text, then marked against the data set.
    void validateUpperText(ui::TextBox& box, const std::string& name, int32_t longest);
    void validateNumberText(ui::TextBox& box, const std::string& name);
    void markText(ui::TextBox& box, const std::string& name);
    void markCodeList(ui::ComboBox& list, const controls::CodeList& codes, const std::string& name);
    // The range units follow a PV unit picked for the data set alone, as the device moves them
    // when the PV units are written; a range unit the user picked stays.
    void followPvUnits();

    // Checks and documents (ConControl_Documents.cpp).
    bool finding(int16_t textId, ui::Control& field);
    bool isFloatText(const std::string& text) const;
    bool isWholeNumberText(const std::string& text) const;
    bool transferFunctionRequired();
    // Why a date the user entered (DATE, the clock's CURRENT_DATE) cannot be written, its name
    // first; empty when each fits a HART date or was left as it was.
    std::string enteredDateRefusal();
    void addRow(fdt::VariablesDocument& document, bool changedOnly, const std::string& name, fdt::Fdt_dataType type,
                const com::Variant& putIn, const com::Variant& compared);
    // Whether the user changed the field of the variable (its change mark; the read-only mode's
    // box and the link's box have none and count as changed).
    bool wasTyped(const std::string& name) const;
    // Whether the user typed into the field and has not applied it: its change mark, or, for the
    // field being typed in (marked only as the focus leaves it), a text other than the form last
    // showed in it.
    bool typedInto(const ui::Control& field) const;
    // The field now shows the data set's value (see typedInto).
    void shown(const ui::Control& field);

    std::weak_ptr<PandevDtm::Main> m_objDtm;
    std::shared_ptr<plinth::PlinthDtmMain> m_objPlinthDtm;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::string m_sResourcesPath;
    std::shared_ptr<PandevDtm::ParameterManager> m_objParameterManager;
    std::shared_ptr<PandevDtm::FunctionManager> m_objFunctionManager;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::shared_ptr<PandevTables::Server> m_objTables;
    std::shared_ptr<TableEntries> m_colUnitTable;
    std::shared_ptr<TableEntries> m_colTransferFunctionTable;
    std::shared_ptr<TableEntries> m_colSIUnitsTable;
    // The code behind each line of the coded lists.
    controls::CodeList m_pvUnitCodes;
    controls::CodeList m_rangeUnitCodes;
    controls::CodeList m_transferFunctionCodes;
    controls::CodeList m_siUnitCodes;
    std::shared_ptr<fdt::CountryCodeTable> m_objCountryTable;
    std::shared_ptr<fdt::CharacterCodeConverter> m_objLetterCoder;
    std::shared_ptr<com::Collection<fdt::CountryCodeTable::Country>> m_colCountryList;
    std::shared_ptr<MiscControl> m_objDocumentLinkTab;
    int16_t m_iCountryCode = 0;
    // The country list's line of a code that names no country; none while no such code is shown.
    std::optional<int32_t> m_countryNumberLine;
    bool m_bValuesShown = false;
    bool m_bCommunicationIsSet = false;
    bool m_bDataSetOnly = false;
    // The range unit code the range list was given by following the PV units; none when it was not.
    std::optional<int32_t> m_followedRangeCode;
    bool m_bResizing = false;
    bool m_bReleased = false;
    // The last finding shown, with the text it was about; the check at the close repeats nothing
    // the user was already told.
    std::string m_sToldFinding;
    bool m_bClosing = false;
    // While a document of the typed fields only is built.
    bool m_bTypedOnly = false;
    bool m_bOwnWrite = false;
    // What the form last showed of the data set in each text box and list.
    std::unordered_map<const ui::Control*, std::string> m_shownTexts;
    CloseKind m_closeKind = CloseKind::None;
    std::vector<com::Connection> m_connections;
};

} // namespace PandevControls
