// Device access: Read and Write of the ticked rows through the DTM's data access, and the core's
// answers on the page's callback (values, value requests, errors and the end of each access).
#include "PandevControls/ListControl/ListControl.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"
#include "core/hart/WriteAccount.h"
#include "core/parameters/ParameterManager.h"
#include "dataaccess/IZEBDataAccess.h"
#include "fdt/DtmVariable.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "models/CommandArgs/CXML_Parameters.h"
#include "models/ZEBPDAccessInformation/CXMLLoad.h"
#include "models/ZEBPDParameterAccess/CXMLLoad.h"
#include "plinth/UserMessageService.h"
#include "services/PandevTables/TableEntry.h"
#include "ui/ButtonControl.h"
#include "ui/FlexGrid.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace PandevControls {

namespace {

// Holds the grid's cell events off while the page walks the rows, and lets them in again on
// every way out.
class SuppressedCellEvents {
public:
    explicit SuppressedCellEvents(bool& flag) : m_flag(flag) { m_flag = true; }
    ~SuppressedCellEvents() { m_flag = false; }
    SuppressedCellEvents(const SuppressedCellEvents&) = delete;
    SuppressedCellEvents& operator=(const SuppressedCellEvents&) = delete;

private:
    bool& m_flag;
};

} // namespace

void ListControl::ButtonControl_Read() {
    hideEditors();
    SuppressedCellEvents guard(m_bSuppressCellEvents);
    auto& bar = *buttonBar();
    bar.StatusText(text(kReadStatusText));
    GoOnline();
    const auto failure = com::trap([&] { readSelectedRows(); });
    if (failure) {
        GoOffline();
        VariableTable->setVisible(true);
        bar.StatusText(text(kReadFailedText) + ": " + failure->description());
        RecolourValues();
    }
}

void ListControl::readSelectedRows() {
    auto& grid = *VariableTable;
    auto& bar = *buttonBar();
    auto information = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    auto& list = parameterList();
    grid.setVisible(false);
    for (int32_t r = 1; r < grid.rows(); ++r) {
        if (!isSelected(r))
            continue;
        const auto* shown = rowParameter(r);
        if (!shown || !shown->readable)
            continue;
        const auto entry = list.ReadEntryByName(CoreParameterName(grid.textMatrix(r, kNameCol)));
        if (!entry)
            continue;
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        parameter->name(entry->name());
        parameter->id(entry->id());
        parameter->descriptor(entry->descriptor());
        parameter->dataType(shown->dataType);
        parameter->byteLength(0);
        parameter->readAccess(shown->readable);
        parameter->writeAccess(shown->writable);
        information->Parameter()->Add(std::move(parameter));
    }
    grid.setVisible(true);
    if (information->Parameter()->Count() == 0) {
        GoOffline();
        bar.StatusText(text(kNothingToReadText));
    } else {
        std::string document;
        ZEBPDAccessInformation::CXMLLoad loader;
        if (!loader.GenerateXML(document, information)) {
            GoOffline();
            m_objUserMessageService->ShowMessage(loader.errorString(), "Read");
            return;
        }
        if (!m_objDataAccess || !m_objDataAccess->ReadParameter(m_sConnectionId, m_sInvokeId, document)) {
            GoOffline();
            bar.StatusText(text(kReadFailedText));
            return;
        }
    }
    RecolourValues();
    if (m_objParameterManager->IsSILMode() || m_bDataSetIsLocked) {
        bar.DisableWrite();
        bar.DisableOK();
    }
}

// The cell events come back on every way out: a guard left on would drop the next typed value.
void ListControl::ButtonControl_Write() {
    hideEditors();
    SuppressedCellEvents guard(m_bSuppressCellEvents);
    if (!ValidateAllValues()) {
        m_objUserMessageService->ShowMessage(text(kNothingToWriteText), "");
        return;
    }
    auto& bar = *buttonBar();
    GoOnline();
    bar.StatusText(text(kWriteStatusText));
    bool started = false;
    const auto failure = com::trap([&] { started = writeSelectedRows(); });
    if (failure) {
        GoOffline();
        VariableTable->setVisible(true);
        bar.StatusText(text(kWriteFailedText) + ": " + failure->description());
    } else if (!started) {
        GoOffline();
    }
}

// Only a marked cell writes its text; an unmarked one (which may show a rounded text, "###0.00")
// asks for the data set's value, which the rule of writes lets go only when it was read or
// entered: a placeholder shown for a value never read is never sent as the device's.
bool ListControl::writeSelectedRows() {
    auto& grid = *VariableTable;
    auto& bar = *buttonBar();
    auto access = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    auto& list = parameterList();
    grid.setVisible(false);
    grid.setCol(kValueCol);
    for (int32_t r = 1; r < grid.rows(); ++r) {
        if (!isSelected(r))
            continue;
        const std::string name = CoreParameterName(grid.textMatrix(r, kNameCol));
        const auto* row = rowParameter(r);
        const auto entry = row ? list.ReadEntryByName(name) : std::nullopt;
        if (!entry)
            continue;
        const std::string shown = grid.textMatrix(r, kValueCol);
        if (row->tableCode >= 1 && shown == "-/-")
            continue;
        grid.setRow(r);
        auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        if (grid.cellFontUnderline()) {
            // The typed value in a variable of its own, described as the data set's.
            auto typed = PandevDtm::CreateVariable(entry->name(), row->dataType);
            typed->setDescriptor(entry->descriptor());
            typed->Value()->setReadAccess(row->readable);
            typed->Value()->setWriteAccess(row->writable);
            PandevDtm::SetVariableValue(typed, CellValue(shown, name));
            parameter->DtmVariable(std::move(typed));
        } else {
            // Named without a value: the data set's own goes, as far as it was read or entered.
            auto asHeld = std::make_shared<fdt::DtmVariable>();
            asHeld->setName(entry->name());
            parameter->DtmVariable(std::move(asHeld));
        }
        access->Parameter()->Add(std::move(parameter));
    }
    grid.setVisible(true);
    if (access->Parameter()->Count() == 0) {
        bar.StatusText(text(kNothingToWriteText));
        return false;
    }
    std::string document;
    ZEBPDParameterAccess::CXMLLoad loader;
    if (!loader.GenerateXML(document, access)) {
        m_objUserMessageService->ShowMessage(loader.errorString(), "Write");
        return false;
    }
    if (!m_objDataAccess || !m_objDataAccess->WriteParameter(m_sConnectionId, m_sInvokeId, document)) {
        bar.StatusText(text(kWriteFailedText));
        return false;
    }
    return true;
}

// An entry that carries a communication error instead of a value is passed over; the entries
// after it are still shown.
bool ListControl::Put(const std::string& parameterAccess, const std::string&) {
    if (!m_bPageReady)
        return false;
    auto& grid = *VariableTable;
    grid.setVisible(false);
    const int32_t row0 = grid.row();
    const int32_t col0 = grid.col();
    const bool wasSuppressed = m_bSuppressCellEvents;
    m_bSuppressCellEvents = true;
    com::trap([&] {
        std::shared_ptr<ZEBPDParameterAccess::CXML_Access> access;
        ZEBPDParameterAccess::CXMLLoad loader;
        if (!loader.LoadXML(parameterAccess, access, m_objSchemaCache))
            return;
        for (const auto& parameter : *access->Parameter()) {
            const auto variable = parameter->DtmVariable();
            if (!variable)
                continue;
            const int32_t row = rowOfCoreName(variable->name());
            if (row > 0)
                showDeviceValue(row, variable->name(), variable, false);
        }
    });
    // The rows stand as they were, so the cell the page had is still there.
    grid.setRow(row0);
    grid.setCol(col0);
    m_bSuppressCellEvents = wasSuppressed;
    grid.setVisible(true);
    return false;
}

std::string ListControl::Get(const std::string& accessInformation) {
    std::string answer;
    if (m_objDtm.expired() || !m_bListed)
        return answer;
    com::trap([&] {
        std::shared_ptr<ZEBPDAccessInformation::CXML_Information> information;
        ZEBPDAccessInformation::CXMLLoad informationLoader;
        if (!informationLoader.LoadXML(accessInformation, information, m_objSchemaCache))
            return;
        auto access = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
        for (const auto& requested : *information->Parameter()) {
            const int32_t row = rowOfCoreName(requested->name());
            if (row < 1)
                continue;
            const com::Variant value =
                ValueFromText(com::Variant(VariableTable->textMatrix(row, kValueCol)), requested->name());
            // A value the page cannot give is left out; the core reports it missing.
            if (auto entry = BuildAccessParameter(requested, value))
                access->Parameter()->Add(std::move(entry));
        }
        if (access->Parameter()->Count() == 0)
            return;
        ZEBPDParameterAccess::CXMLLoad loader;
        if (!loader.GenerateXML(answer, access))
            answer.clear();
    });
    return answer;
}

std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter>
ListControl::BuildAccessParameter(const std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>& requested,
                                  com::Variant value) {
    std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter> entry;
    com::trap([&] {
        auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        parameter->id(requested->id());
        parameter->tableCode(requested->tableCode());
        auto typed = std::make_shared<fdt::Variant>();
        typed->setDataType(requested->dataType());
        typed->setByteLength(requested->byteLength());
        auto holder = std::make_shared<fdt::Value>();
        holder->setReadAccess(requested->readAccess());
        holder->setWriteAccess(requested->writeAccess());
        holder->setXML_Variant(typed);
        auto variable = std::make_shared<fdt::DtmVariable>();
        variable->setName(requested->name());
        variable->setDescriptor(requested->descriptor());
        variable->setValue(holder);
        if (requested->tableCode() != 0) {
            if (const auto table = GetCodeTable(requested->tableCode())) {
                const std::string wanted = com::CStr(value);
                for (const auto& item : *table)
                    if (item->Text() == wanted) {
                        value = com::Variant(item->ID());
                        break;
                    }
            }
            if (!com::IsNumeric(value))
                return;
        }
        PandevDtm::SetVariableValue(variable, value);
        parameter->DtmVariable(variable);
        entry = std::move(parameter);
    });
    return entry;
}

void ListControl::OnAccessFinished(const std::string&, bool result) {
    if (releasing() || !m_objButtonControl)
        return;
    // An access that failed without a reason of its own says so without a reason before it.
    std::string reason = m_sNotWritten.empty() ? std::string() : m_sNotWritten + " ";
    if (!m_sLastError.empty() && m_sLastError != m_sNotWritten)
        reason += m_sLastError + (m_sLastError.ends_with('.') ? " " : ". ");
    // The device's warnings on the values written are told whichever way the access ended.
    const std::string warned = m_sWarned.empty() ? std::string() : " " + m_sWarned;
    m_objButtonControl->StatusText((result ? text(kAccessDoneText) : reason + text(kAccessFailedText)) + warned);
    GoOffline();
}

void ListControl::OnAbort(const std::string&) {
    if (!releasing() && m_objButtonControl)
        GoOffline();
}

void ListControl::OnError(long errorType, const std::string& description) {
    // The device's warnings on a write it took: no error, and apart from the device's status.
    if (PandevDtm::WriteAccount::IsWarningText(description)) {
        m_sWarned += (m_sWarned.empty() ? "" : " ") + description;
        return;
    }
    m_sLastError = description;
    // The core's account of the values a write did not write, or whose fate is unknown.
    if (PandevDtm::WriteAccount::IsUnwrittenText(description))
        m_sNotWritten = description;
    m_lLastErrorType = errorType;
}

void ListControl::DTMStatus(long) {}

void ListControl::OnGUIParameterChanged(const std::string&) {}

} // namespace PandevControls
