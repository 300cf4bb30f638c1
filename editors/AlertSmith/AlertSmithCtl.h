#pragma once
// The status text editor (DTM function 122): the page edits the status texts of one device type,
// the texts the diagnosis page shows for the device's status bits. The entry frame on the left
// composes one entry, the grid on the right shows one row per entry and edits its cells in place,
// and the file bar keeps the device type's versioned "dgn" files in the DTM's project folder.
//
// The frame owns the page and the DTM. The page refers to the DTM weakly, holds the kernel's
// services it takes in Init until PrepareToRelease drops them, and owns its document and schema
// cache. Its handlers hold the page weakly and return at once once the release began.

#include "common/EditorBase.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/OptionButton.h"
#include "ui/TextBox.h"

#include "com/Error.h"
#include "com/Event.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AlertLexicon {
class CXML_FDT;
class CXML_MessageEntry;
} // namespace AlertLexicon
namespace DataSetPorter {
class LoadSaveControl;
}

namespace AlertSmith {

// The file manufacturer id and device type a definition file's name carries; 0 and 0 when the
// name has not the pattern "<manufacturer>_<device type>_<revision>_<language>_<kind>.xml" (or its
// four-part older form) or either part is no 16-bit number.
struct DefinitionFileIdentity {
    int16_t manufacturerId = 0;
    int16_t deviceType = 0;
};
DefinitionFileIdentity ParseDefinitionFileName(const std::string& fileName);

// The maps between the entry frame and an entry's classification (1 info, 2 warning, 3 error).
int16_t ClassFromListIndex(int32_t listIndex);
int32_t ClassListIndex(int16_t classification);
int16_t ClassFromCaption(const std::string& caption);
std::string ClassCaption(int16_t classification);

class AlertSmithCtl : public controls::EditorBase {
public:
    static constexpr const char* kProgId = "AlertSmith.AlertSmithCtl";
    static constexpr float kDesignWidth = 11565;
    static constexpr float kDesignHeight = 6915;
    static constexpr long kYes = 6;
    static constexpr long kYesNoButtons = 4;
    static constexpr int16_t kSaveQuestionText = 1148;
    static constexpr int16_t kLoadedText = 1300;
    static constexpr int16_t kIdentityBeyondText = 1321;
    static constexpr int16_t kErrorText = 1040;
    static constexpr int16_t kErrorDescriptionText = 1941;
    static constexpr int16_t kErrorTitleText = 1942;
    static constexpr int16_t kAllowedColumnText = 1043;
    static constexpr int16_t kAllowedValuesText = 1044;
    static constexpr int16_t kTextRequiredText = 1045;
    static constexpr int16_t kDuplicateText = 1053;
    static constexpr int16_t kLogicHeaderText = 1258;
    static constexpr int16_t kClassHeaderText = 1259;
    static constexpr int32_t kColumns = 7;
    static constexpr int32_t kLastByte = 24;

    static std::shared_ptr<AlertSmithCtl> create();
    std::string typeName() const override { return "AlertSmithCtl"; }

    // --- IDtmActiveXControl ---
    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // --- handlers of the file bar ---
    void OnLoadButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile);
    void OnImportButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile);
    void OnSaveButtonClick(std::string& p_str_XMLFilename);
    void OnSaveAsButtonClick(std::string& p_str_XMLFilename);

    // --- operations of the page ---
    // Shows the text as an error titled with text 1942; an empty text shows nothing.
    void ReportError(const std::string& text);
    // Text 1040, the number, CR LF, text 1941 and the description.
    std::string errorText(const com::Error& error) const;
    void AddTrailingRow();
    // Asks whether to save a changed document and saves on Yes. False when the answer was Yes
    // and the document was not written: what asked must not go on.
    bool QuerySaveChanges();
    bool SaveOpenDocument();

    // --- in-grid editing ---
    void OpenCellEditor(int16_t keyCode);
    void HandleEditorKey(int16_t keyCode);
    void CommitCellEdit();
    std::string AllowedValuesMessage() const;
    void HideCellEditors();
    bool AnyCellEditorVisible() const;

    // --- state, for the page's hosts and tests ---
    const std::shared_ptr<AlertLexicon::CXML_FDT>& document() const { return m_objFDT; }
    bool documentModified() const { return m_bDocumentModified; }
    bool releasing() const { return m_bReleasing; }
    int32_t currentRow() const { return m_lCurrentRow; }
    const std::string& loadedFileName() const { return m_strLoadedFileName; }

    // --- the form ---
    std::shared_ptr<ui::Frame> frmInsert;
    std::shared_ptr<ui::Label> lblByte;
    std::shared_ptr<ui::ComboBox> cmbByte;
    std::shared_ptr<ui::Label> lblBit;
    std::shared_ptr<ui::TextBox> byteValue;
    std::shared_ptr<ui::Label> lblClass;
    std::shared_ptr<ui::ComboBox> cmbClass;
    std::shared_ptr<ui::Frame> Frame1;
    std::shared_ptr<ui::OptionButton> OptionBit;
    std::shared_ptr<ui::OptionButton> Option1ByteInteger;
    std::shared_ptr<ui::OptionButton> Option2ByteInteger;
    std::shared_ptr<ui::OptionButton> Option4ByteInteger;
    std::shared_ptr<ui::Frame> Frame2;
    std::array<std::shared_ptr<ui::CheckBox>, 8> bit;
    std::shared_ptr<ui::Frame> Frame3;
    std::shared_ptr<ui::OptionButton> OptionPositive;
    std::shared_ptr<ui::OptionButton> OptionNegative;
    std::shared_ptr<ui::Label> lblText;
    std::shared_ptr<ui::TextBox> txtText;
    std::shared_ptr<ui::CommandButton> cmdInsert;
    std::shared_ptr<ui::CommandButton> cmdAccept;
    std::shared_ptr<ui::CommandButton> cmdDeleteRow;
    std::shared_ptr<ui::FlexGrid> FlexGridTexts;
    std::shared_ptr<ui::ComboBox> cmbByteEdit;
    std::shared_ptr<ui::TextBox> txtBitEdit;
    std::shared_ptr<ui::ComboBox> cmbLogicEdit;
    std::shared_ptr<ui::ComboBox> cmbClassEdit;
    std::shared_ptr<ui::TextBox> txtTextEdit;
    std::shared_ptr<DataSetPorter::LoadSaveControl> LoadSaveControl1;

private:
    void build();
    void connectHandlers();
    template <class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (AlertSmithCtl::*handler)(Params...));
    // Runs a handler's step and reports its failure with the page's error text.
    template <class Step>
    void reported(Step&& step);

    void LocalizeControls();
    void SetUpEditor();
    void SetUpGrid();
    void FillPickLists();
    void ClearEntryFields();
    // The grid: the header and one row per entry of the document.
    void ShowEntries();
    void WriteEntryRow(int32_t row, const AlertLexicon::CXML_MessageEntry& entry);
    // Writes the document under the name with the version text; false when nothing was written.
    bool writeDocument(const std::string& fileName, const std::string& versionText);
    void Page_Resize();

    // --- the entry frame ---
    void connectEntryHandlers();
    void EnableBitEntry();
    void DisableBitEntry();
    void bit_Click();
    void byteValue_Change();
    void byteValue_KeyPress(int16_t& keyAscii);
    void byteValue_KeyDown(int16_t& keyCode, int16_t shift);
    void cmbByte_Change();
    void cmdInsert_Click();
    void cmdAccept_Click();
    void cmdDeleteRow_Click();
    void FlexGridTexts_Click();
    void FlexGridTexts_MouseUp(int16_t button, int16_t shift, float x, float y);
    void UpdateInsertButton();
    bool insertCheckPasses() const;
    void KeepDigitsOnly(ui::ComboBox& box);
    void MarkCurrentRow(bool on);
    // No row is current: after a delete or a sort the current row shows another entry.
    void ForgetCurrentRow();
    bool IsDuplicateEntry(const AlertLexicon::CXML_MessageEntry& candidate, long excluded);
    std::shared_ptr<AlertLexicon::CXML_MessageEntry> EntryFromFrame() const;
    std::shared_ptr<AlertLexicon::CXML_MessageEntry> EntryAt(int32_t row) const;
    void WriteFrameRow(int32_t row);
    void LoadRowIntoFrame(int32_t row);
    void SortEntryRows();

    // --- in-grid editing ---
    void connectCellHandlers();
    void FlexGridTexts_DblClick();
    void FlexGridTexts_KeyPress(int16_t& keyAscii);
    void Editor_KeyDown(int16_t& keyCode, int16_t shift);

    // Taken in Init, dropped by PrepareToRelease.
    std::shared_ptr<AlertLexicon::CXML_FDT> m_objFDT;

    bool m_bDocumentModified = false;
    int32_t m_lCurrentRow = -1;
    int32_t m_lEditRow = -1;
    int32_t m_lEditCol = -1;
    bool m_bDescending = false;
    bool m_bFollowingValue = false;
    std::string m_strLoadedFileName;
    int16_t m_iFileMfrId = 0;
    int16_t m_iFileDeviceType = 0;
    std::string m_strErrorText;
    std::string m_strErrorDescriptionText;
    std::string m_strErrorTitleText;
    std::string m_strAllowedColumnText;
    std::string m_strAllowedValuesText;
    std::string m_strTextRequiredText;
    bool m_bReleasing = false;

    std::vector<com::Connection> m_connections;
    com::Connection m_resize;
};

// The connection holds the page weakly; once the release began a handler returns at once.
template <class... Args, class... Params>
void AlertSmithCtl::connectHandler(com::Event<Args...>& event, void (AlertSmithCtl::*handler)(Params...)) {
    std::weak_ptr<AlertSmithCtl> weak = std::static_pointer_cast<AlertSmithCtl>(shared_from_this());
    m_connections.push_back(event.connect([weak, handler](Args... args) {
        const auto page = weak.lock();
        if (!page || page->releasing())
            return;
        // An error a handler raises is the user's to see, there: it never leaves the editor.
        page->reported([&] { ((*page).*handler)(args...); });
    }));
}

template <class Step>
void AlertSmithCtl::reported(Step&& step) {
    if (const auto failure = com::trap(std::forward<Step>(step)))
        ReportError(errorText(*failure));
}

} // namespace AlertSmith
