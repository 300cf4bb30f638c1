/*
 * Runs a device diagnosis page: it sends numbered HART commands through the parameter manager and
 * shows the answers as text lines, byte values and a percent value. A click handler locks the
 * buttons, sends its command with a confirmation id and marks the bar busy; the manager later
 * reports values through ParameterChanged and the end through one of two completion events. A
 * successful self test, master reset or flag reset goes straight on to a status read, and the end
 * of that read unlocks the buttons. The pending flags decide which values and completions are
 * accepted. Cyclic reading follows the check box, whose Click also runs when code sets its value,
 * so the order of setter calls matters throughout.
 */
#include "PandevControls/DiagControl/DiagControl.h"

#include "AlertLexicon/CXMLLoad.h"
#include "AlertLexicon/CXML_FDT.h"
#include "AlertLexicon/CXML_MessageEntry.h"
#include "AlertLexicon/Fdt_byteInterpretation.h"
#include "PandevCommand/Fdt_entryPoint.h"
#include "PandevControls/common/FormLayout.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ShownValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevTools.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "fdt/VersionInformation.h"
#include "plinth/ByteConverter.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "ui/Colors.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <utility>

namespace PandevControls {

namespace {

constexpr const char* kDiagControlSource = "DiagControl";
constexpr const char* kStatusTextSchema = "\\..\\XML\\AlertLexiconSchema.xml";
constexpr const char* kAdditionalStatus = "ADDITIONAL_DEVICE_STATUS";
constexpr const char* kPercentOfRange = "PV_PER_RANGE";
constexpr const char* kDiagControlCrLf = "\r\n";
// The history box is emptied before it grows beyond this.
constexpr size_t kHistoryLimit = 10000;
constexpr long kQuestionButtons = 1;
constexpr float kDiagControlMargin = 100;

// HART commands of the page.
constexpr int16_t kReadPrimaryVariable = 2;
constexpr int16_t kResetFlagHart7 = 4;
constexpr int16_t kResetFlag = 38;
constexpr int16_t kSelfTest = 41;
constexpr int16_t kMasterReset = 42;
constexpr int16_t kReadAdditionalStatus = 48;

// Resource texts of the code.
constexpr int16_t kCyclicStoppedText = 1408;
constexpr int16_t kDiagControlNoValueText = 1418;
constexpr int16_t kPrimaryVariableText = 1420;
constexpr int16_t kSelfTestPassedText = 1607;
constexpr int16_t kDiagControlReadingText = 1615;
constexpr int16_t kSelfTestQuestion = 1802;
constexpr int16_t kSelfTestFailedText = 1814;
constexpr int16_t kSelfTestRunningText = 1826;
constexpr int16_t kStatusReadingText = 1827;
constexpr int16_t kStatusReadText = 1828;
constexpr int16_t kStatusReadFailedText = 1829;
constexpr int16_t kCyclicEndedText = 1830;
constexpr int16_t kMasterResetRunningText = 1843;
constexpr int16_t kMasterResetText = 1844;
constexpr int16_t kMasterResetFailedText = 1845;
constexpr int16_t kFlagResettingText = 1847;
constexpr int16_t kFlagResetText = 1848;
constexpr int16_t kFlagResetFailedText = 1849;
constexpr int16_t kFlagResetHart7Text = 1860;
constexpr int16_t kByteValueText = 1918;
constexpr int16_t kByteMissingText = 1920;

// The byte boxes: three columns of eight, byte 24 on top of a fourth column above the buttons.
constexpr int kRowsPerColumn = 8;
constexpr float kColumnWidth = 2300;
constexpr float kByteLabelLeft = 150;
constexpr float kByteLabelWidth = 850;
constexpr float kByteBoxOffset = 900;
constexpr float kByteBoxWidth = 1100;
constexpr float kByteTop = 300;
constexpr float kDiagControlRowHeight = 330;
constexpr float kDiagControlBoxHeight = 285;
constexpr float kDiagControlLabelHeight = 255;

} // namespace

std::shared_ptr<DiagControl> DiagControl::create() {
    // Built in a second step, on an object a shared_ptr already owns; giveActionsBack() relies on
    // that ownership when it calls shared_from_this().
    auto page = std::make_shared<DiagControl>();
    page->build();
    return page;
}

void DiagControl::build() {
    using P = DiagControl;
    // The rows hold member pointers, not controls, so one static table serves every instance of
    // the page.
    static const FormLayout<DiagControl> kForm = {
        row(&P::fraContainer, "fraContainer", {50, 50, 9900, 5550}),
        row(&P::fraGeneralStatus, "fraGeneralStatus", {100, 100, 9700, 2450}, {.tag = "1819", .caption = "General Status", .container = "fraContainer"}),
        row(&P::checkCyclic, "checkCyclic", {150, 300, 2400, 255}, {.tag = "1407", .caption = "Read cyclically", .toolTipText = "1422", .container = "fraGeneralStatus"}),
        row(&P::lblVariable, "lblVariable", {2800, 330, 1700, 255}, {.tag = "1820", .caption = "Primary Variable:", .container = "fraGeneralStatus"}),
        row(&P::PrimaryPV, "PrimaryPV", {4550, 300, 1800, kDiagControlBoxHeight}, {.toolTipText = "1420", .container = "fraGeneralStatus"}),
        row(&P::txtState, "txtState", {150, 700, 9400, 1650}, {.toolTipText = "1421", .container = "fraGeneralStatus"}),
        row(&P::fraAdditionalStatus, "fraAdditionalStatus", {100, 2650, 9700, 2950}, {.tag = "1815", .caption = "Additional Device Status", .container = "fraContainer"}),
        row(&P::cmdReadStatus, "cmdReadStatus", {7050, 750, 2450, 375}, {.tag = "1803", .caption = "&Read more Status", .toolTipText = "1804", .container = "fraAdditionalStatus"}),
        row(&P::cmdSelfTest, "cmdSelfTest", {7050, 1250, 2450, 375}, {.tag = "1800", .caption = "&Perform Self Test", .toolTipText = "1801", .container = "fraAdditionalStatus"}),
        row(&P::cmdMasterreset, "cmdMasterreset", {7050, 1750, 2450, 375}, {.tag = "1833", .caption = "&MasterReset", .toolTipText = "1834", .container = "fraAdditionalStatus"}),
        row(&P::cmdResetConfig, "cmdResetConfig", {7050, 2250, 2450, 375}, {.tag = "1831", .caption = "&Config. changed Flag", .toolTipText = "1832", .container = "fraAdditionalStatus"}),
    };
    Move(0, 0, 10000, 6700);
    kForm.build(*this);
    fraContainer->setBorderStyle(0);
    // Needs fraAdditionalStatus as parent, so it has to follow kForm.build().
    addByteBoxes();
    PrimaryPV->setLocked(true);
    txtState->setMultiLine(true);
    txtState->setScrollBars(2);
    txtState->setLocked(true);
    addButtonBar();
}

void DiagControl::addByteBoxes() {
    for (int i = 0; i < kByteCount; ++i) {
        const auto index = static_cast<int16_t>(i);
        // Integer division gives the column, the remainder gives the row. Byte 10 lands in column
        // 1, row 2: left 2300, top 300 + 2 * 330 = 960. Byte 24 lands in column 3, row 0: left
        // 6900, top 300; its box ends at 585, above the first button at 750.
        const float left = static_cast<float>(i / kRowsPerColumn) * kColumnWidth;
        const float top = kByteTop + static_cast<float>(i % kRowsPerColumn) * kDiagControlRowHeight;
        Label1[i] = add<ui::Label>("Label1", fraAdditionalStatus, index);
        // The 30 is the difference between box height 285 and label height 255, so a label and its
        // box share the same bottom edge.
        Label1[i]->Move(left + kByteLabelLeft, top + 30, kByteLabelWidth, kDiagControlLabelHeight);
        Label1[i]->setCaption("Byte " + std::to_string(i) + ":");
        txtByte[i] = add<ui::TextBox>("txtByte", fraAdditionalStatus, index);
        txtByte[i]->Move(left + kByteBoxOffset, top, kByteBoxWidth, kDiagControlBoxHeight);
        txtByte[i]->setLocked(true);
        txtByte[i]->setBackColor(ui::kColorButtonFace);
    }
}

// Dereferences the parameter manager and the button bar, so Init() calls it after takeManagers().
// From here on a setValue() on checkCyclic reaches checkCyclic_Click().
void DiagControl::connectHandlers() {
    auto& parameters = *m_objParameterManager;
    connectHandler(parameters.ParameterChanged, &DiagControl::m_objParameterManager_ParameterChanged);
    connectHandler(parameters.InformationAvailable, &DiagControl::m_objParameterManager_InformationAvailable);
    connectHandler(parameters.DeviceStatus, &DiagControl::m_objParameterManager_DeviceStatus);
    connectHandler(parameters.SequenceFinished, &DiagControl::m_objParameterManager_SequenceFinished);
    connectHandler(parameters.UserDefinedCommandFinished, &DiagControl::m_objParameterManager_UserDefinedCommandFinished);
    connectHandler(parameters.GoingOnline, &DiagControl::m_objParameterManager_GoingOnline);
    connectHandler(buttonBar()->Help, &DiagControl::ButtonControl_Help);
    connectHandler(buttonBar()->Close, &DiagControl::ButtonControl_Close);
    connectHandler(checkCyclic->Click, &DiagControl::checkCyclic_Click);
    connectHandler(cmdReadStatus->Click, &DiagControl::cmdReadStatus_Click);
    connectHandler(cmdSelfTest->Click, &DiagControl::cmdSelfTest_Click);
    connectHandler(cmdMasterreset->Click, &DiagControl::cmdMasterreset_Click);
    connectHandler(cmdResetConfig->Click, &DiagControl::cmdResetConfig_Click);
    connectHandler(Resize, &DiagControl::UserControl_Resize);
}

// All steps run in one trap: the first that throws skips the rest, and the caller gets false. The
// order counts, since later steps use the managers, schema cache and resource texts that earlier
// ones fetch.
bool DiagControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        createSchemaCache({kStatusTextSchema});
        takeManagers();
        connectHandlers();
        // The page edits nothing: a refused lock changes nothing here.
        lockDataSet();
        // Must precede LoadStatusTexts(), which may write the first history line; with a
        // remembered text, that line could be taken for a repeat and not be appended.
        m_sLastStatusText.clear();
        setUpBar();
        LoadStatusTexts();
        localize();
        ShowPrimaryVariable();
        buttonBar()->StatusText(text(kDiagControlReadingText));
        // Cleared before the command goes out, so that only a value arriving for this read can set
        // it.
        m_bOpeningReadBrought = false;
        sendCommand(kReadPrimaryVariable, kInitialReadId);
        // Has to be set before finishUnsentCommand() below: if the command could not be sent, its
        // failure is reported through sequenceFinished(), which ignores kInitialReadId while this
        // flag is false.
        m_bInitialReadPending = true;
        buttonBar()->Busy(true);
        checkCyclic->setValue(ui::CheckBox::kUnchecked);
        PrimaryPV->setBackColor(ui::kColorButtonFace);
        txtState->setBackColor(ui::kColorButtonFace);
        buttonBar()->ShowUserInfo(m_objFunctionManager->UserName(),
                                  m_objFunctionManager->TextForUserLevel(m_objFunctionManager->userLevel()));
        if (!mayRunDeviceActions())
            disableDeviceActions();
        // Until the user asks for it, an additional status that arrives with other values is not
        // shown.
        m_bStatusRequested = false;
        buttonBar()->setVisible(true);
        controlOpened();
        // In SIL mode the page opens with the three actions disabled whatever the user level is;
        // cmdReadStatus is not touched.
        if (m_objParameterManager->IsSILMode())
            disableDeviceActions();
        // Comes last, so that the failure of an unsent opening read is shown on a page that is
        // fully set up.
        finishUnsentCommand();
    });
    return !failure;
}

bool DiagControl::PrepareToRelease() {
    // AddHistoryLine(), finishUnsentCommand() and the message posted by giveActionsBack() test
    // releasing() and do nothing once it holds.
    beginRelease();
    // Trapped on its own, so that a failing stop does not keep the steps below from running. The
    // return inside leaves just the lambda.
    com::trap([&] {
        if (m_sCyclicInvokeId.empty() || !m_objParameterManager)
            return;
        m_objParameterManager->StopCyclicExecution(m_sCyclicInvokeId);
        m_sCyclicInvokeId.clear();
    });
    closeHelp();
    disableControls();
    controlReleased();
    giveBackLocks();
    releaseButtons();
    m_objStatusTexts.reset();
    dropReferences();
    return true;
}

void DiagControl::setUpBar() {
    auto& bar = *buttonBar();
    bar.SetResourceServer(m_objResourceServer);
    bar.Busy(false);
    // SetSize takes the height first and then the width, the reverse of the order in Move().
    bar.SetSize(height(), width());
    bar.SetButtonOption(0);
    bar.SetButtonsVisible(false, false, false, true);
}

// Works by exclusion: observer and operator are refused, and any other level may act. A user level
// added later would therefore be allowed unless it is named here.
bool DiagControl::mayRunDeviceActions() {
    const long level = userLevel();
    return level != PandevDtm::FunctionManagerUserLevel::observer &&
           level != PandevDtm::FunctionManagerUserLevel::operator_;
}

void DiagControl::disableDeviceActions() {
    cmdSelfTest->setEnabled(false);
    cmdMasterreset->setEnabled(false);
    cmdResetConfig->setEnabled(false);
}

int DiagControl::hartVersion() {
    return m_objParameterManager->ParameterListManager()->GetInstanceofHARTVersion()->GetVersion();
}

std::shared_ptr<fdt::DtmVariable> DiagControl::listVariable(const std::string& name) {
    return m_objParameterManager->ParameterListManager()->GetVariableByName(name);
}

void DiagControl::clearStatusLine() { buttonBar()->StatusText(""); }

void DiagControl::clearHistory() { txtState->setText(""); }

// --- status texts and what the page shows ---

namespace {

// Path, size and modification time as one text; empty when the file cannot be examined.
std::string statusTextFileState(const std::string& file) {
    const auto path = os::nativePath(file);
    const auto stamp = os::fileStamp(path);
    if (!stamp)
        return {};
    // The line breaks keep the parts apart: size 12 with time 3 cannot give the same text as size
    // 1 with time 23.
    return path.string() + '\n' + std::to_string(stamp->size) + '\n' + std::to_string(stamp->written);
}

} // namespace

// Drops the old texts first, so a failed load leaves none instead of outdated ones. The file name
// and its state are stored only together with a loaded document, so noticeChangedStatusTexts()
// compares against the file that is really in use.
void DiagControl::LoadStatusTexts() {
    m_objStatusTexts.reset();
    com::trap([&] {
        const auto main = m_objDtm.lock();
        const auto type = main ? main->DeviceType() : nullptr;
        if (!type || !m_objResourceServer)
            return;
        const auto version = type->VersionInformation();
        const std::string versionText = version ? version->version() : std::string();
        const std::string folder = main->ProjectRelatedPath();
        // Two-byte codes, unsigned: a manufacturer code of 32768 and more names its own files.
        const int32_t manufacturer = type->manufacturerId();
        const int32_t deviceType = type->deviceTypeId();
        const std::string file = PandevDtm::FindDeviceXmlFile(
            folder, PandevDtm::StatusTextKind, manufacturer, deviceType,
            static_cast<int16_t>(m_objResourceServer->LanguageId()),
            static_cast<int16_t>(m_objResourceServer->DefaultLanguageId()), versionText);
        // Without a file for this device and language, the manager is told what was looked for.
        // The return leaves the lambda only, so the history line at the end is still written.
        if (file.empty()) {
            if (m_objParameterManager)
                m_objParameterManager->NoticeUnusedDeviceFiles(PandevDtm::StatusTextKind, folder, manufacturer,
                                                               deviceType, versionText);
            return;
        }
        // Taken before the load on purpose: if the file is saved while it is being read, the
        // stored state is the older one, and the next comparison reports the change instead of
        // missing it.
        const std::string state = statusTextFileState(file);
        std::shared_ptr<AlertLexicon::CXML_FDT> document;
        if (AlertLexicon::CXMLLoad().Load(file, document, m_objSchemaCache) && document) {
            m_objStatusTexts = document;
            m_statusTextFile = file;
            m_statusTextState = state;
        }
    });
    // Tested outside the trap, so one line covers each way of ending without texts: no device
    // type, no resource server, no file, a refused load or an exception.
    if (!m_objStatusTexts)
        AddHistoryLine(kNoStatusTexts);
}

void DiagControl::noticeChangedStatusTexts() {
    if (!m_objStatusTexts || m_statusTextFile.empty())
        return;
    // Suppose the texts were loaded at state A. A change to B warns once, and later calls at B
    // stay silent. A return to A is silent too, because the loaded texts match the file again; a
    // change to C warns anew.
    const std::string state = statusTextFileState(m_statusTextFile);
    if (state == m_statusTextState || state == m_statusTextStateTold)
        return;
    // Recorded before the warning is shown, so a display that fails is not tried again at each
    // evaluation.
    m_statusTextStateTold = state;
    if (m_objUserMessageService)
        com::resumeNext([&] {
            m_objUserMessageService->ShowWarning("The status texts file " + os::nativePath(m_statusTextFile).string() +
                                                     " changed on disk. This page keeps the texts it loaded from it "
                                                     "before until it is opened again.",
                                                 "");
        });
}

// Walks the entries of the status-text file, not the bytes: several entries may look at the same
// byte and each adds its own line, in the order of the file. Without loaded texts nothing is
// evaluated.
void DiagControl::EvaluateStatusBytes(const std::vector<uint8_t>& bytes) {
    if (!m_objStatusTexts)
        return;
    noticeChangedStatusTexts();
    // An entry that cannot be evaluated (its byte was not received) ends the evaluation.
    com::trap([&] {
        const plinth::ByteConverter converter;
        for (const auto& entry : *m_objStatusTexts->MessageEntry()) {
            const auto index = static_cast<size_t>(entry->byteIndex());
            const auto value = static_cast<uint8_t>(entry->byteValue());
            switch (entry->byteInterpretation()) {
            case AlertLexicon::fdt_bit: {
                // Throws out of the loop: lines of earlier entries stay in the history, while
                // later entries are not looked at, even if their own bytes were received.
                if (index >= bytes.size())
                    com::raise(com::err::SubscriptOutOfRange, kDiagControlSource, "The status byte was not received");
                const uint8_t byte = bytes[index];
                // With highIsAlarm, all bits of value must be set: value 0x06 applies to byte 0x07
                // but not to 0x02. The test for a non-zero byte matters for value 0, whose mask
                // would otherwise match a zero byte as well. Without highIsAlarm, none of the bits
                // may be set: for value 0x04 the mask is 0xFB, so byte 0x03 is unchanged and
                // applies, while 0x05 becomes 0x01 and does not.
                const bool applies = entry->highIsAlarm() ? (byte & value) == value && byte != 0
                                                          : (byte & (value ^ 0xFF)) == byte;
                if (applies)
                    AddHistoryLine(entry->messageText());
                break;
            }
            case AlertLexicon::fdt_twoByteInteger: {
                // Both bytes must be there. A missing one skips this entry alone, unlike a bit
                // entry, which ends the evaluation.
                if (index + 1 >= bytes.size())
                    break;
                // The two bytes are an unsigned number: FF FF is 65535, never -1.
                const auto number = static_cast<uint16_t>(converter.ReadUnsigned(bytes, static_cast<int32_t>(index), 2));
                // The number takes the place of #1 in the text: "Count #1" with 65535 gives "Count
                // 65535".
                AddHistoryLine(com::Replace(entry->messageText(), "#1", std::to_string(number)));
                break;
            }
            default:
                break;
            }
        }
    });
}

// Receives variables of changed lists and of the page's own lookups, and reacts to two names;
// others are ignored. An exception ends this variable only, so the loop in ParameterChanged goes
// on with the next one.
void DiagControl::ShowVariable(const std::shared_ptr<fdt::DtmVariable>& variable) {
    com::trap([&] {
        if (!variable)
            return;
        const std::string& name = variable->name();
        if (name == kAdditionalStatus) {
            // The additional status is taken once per request: the flag is set when a read starts
            // and cleared below as soon as the bytes are shown, so the same variable arriving
            // again adds no second set of history lines.
            if (!m_bStatusRequested)
                return;
            const com::Variant value = PandevDtm::GetVariableValue(variable);
            // Bytes the device never sent are none to show or to evaluate.
            const bool sent = !PandevDtm::PlaceholderOf(value, shownOrigin(name));
            const std::vector<uint8_t> bytes = sent ? value.bytes() : std::vector<uint8_t>();
            for (int i = 0; i < kByteCount; ++i) {
                // A trap for each box, so that one that fails does not leave the boxes after it
                // with old values.
                com::trap([&] {
                    if (static_cast<size_t>(i) < bytes.size()) {
                        const std::string shown = std::to_string(bytes[i]);
                        txtByte[i]->setText(shown);
                        txtByte[i]->setToolTipText(text(kByteValueText) + ": " + shown);
                    } else {
                        // Boxes beyond the received length show that there is no value: with 9
                        // bytes, boxes 0 to 8 are filled and 9 to 24 get this text. If nothing was
                        // sent, bytes is empty and all of them do.
                        txtByte[i]->setText(PandevDtm::kNoValueText);
                        txtByte[i]->setToolTipText(text(kByteMissingText) + " Byte " + std::to_string(i));
                    }
                });
            }
            m_bStatusRequested = false;
            if (sent)
                EvaluateStatusBytes(bytes);
        } else if (name == kPercentOfRange) {
            // Stays true once set. It counts values that arrive while the opening read is pending,
            // which is before its completion; showOpeningRead() uses it then to tell a failed end
            // with a value from one without.
            m_bOpeningReadBrought = m_bOpeningReadBrought || m_bInitialReadPending;
            showPercentOfRange(PandevDtm::GetVariableValue(variable), shownOrigin(name));
        }
    });
}

void DiagControl::ShowPrimaryVariable() {
    for (const auto& box : txtByte)
        box->setText(PandevDtm::kNoValueText);
    // The variable may be missing from the list; an empty Variant then stands in for its value, so
    // the box is still rewritten.
    const auto percent = listVariable(kPercentOfRange);
    showPercentOfRange(percent ? PandevDtm::GetVariableValue(percent) : com::Variant(), shownOrigin(kPercentOfRange));
}

void DiagControl::showOpeningRead(bool result) {
    // A read that ends failed only because the answer carries device status texts brought its
    // value, which came in as a change; one the device refused or never answered brought none.
    if (result || m_bOpeningReadBrought)
        ShowVariable(listVariable(kPercentOfRange));
    else
        showNoPrimaryValue();
}

void DiagControl::showNoPrimaryValue() { showPercentOfRange(com::Variant(), {}); }

void DiagControl::showPercentOfRange(const com::Variant& value, const PandevDtm::ValueOrigin& origin) {
    // The lambda formats a usable value with at least one digit before and three after the decimal
    // sign: 12.5 becomes "12.500 %". ShownValueText() decides from value and origin whether a
    // value is shown at all.
    const std::string shown = PandevDtm::ShownValueText(
        value, origin, [](const com::Variant& percent) { return com::Format(com::CDbl(percent), "##0.000") + " %"; });
    PrimaryPV->setText(shown);
    // Judged by the resulting text and not by the value, so box and tool tip cannot disagree about
    // whether a value is known.
    const bool known = shown != PandevDtm::kNoValueText;
    PrimaryPV->setToolTipText(text(kPrimaryVariableText) + (known ? "" : " " + text(kDiagControlNoValueText)));
}

PandevDtm::ValueOrigin DiagControl::shownOrigin(const std::string& name) {
    return PandevDtm::ShownOriginOf(*m_objParameterManager->ParameterListManager(), name);
}

void DiagControl::AddHistoryLine(const std::string& line) {
    if (line.empty() || releasing())
        return;
    com::trap([&] {
        // Checked before the new line is added, so the last line may carry the text past the
        // limit; the next call then empties the box.
        if (txtState->text().size() > kHistoryLimit) {
            clearHistory();
            // The line that a repeat would replace has just been deleted, so the coming line must
            // count as new and be appended.
            m_sLastStatusText.clear();
        }
        const auto end = [&] { return static_cast<int32_t>(txtState->text().size()); };
        txtState->setSelStart(end());
        const com::Date now = com::Date::now();
        const std::string stamped =
            com::formatDate(now, "MM-dd-yyyy") + "/" + com::formatDate(now, "HH:mm:ss") + " " + line + kDiagControlCrLf;
        if (line != m_sLastStatusText) {
            txtState->setSelText(stamped);
        } else {
            // The newest line is the tail of the box, so its length leads back to its start. With
            // 200 characters in the box and a last line of 40, the selection runs from 160 to the
            // end and is replaced by the line with the new time.
            const int32_t start = txtState->selStart() - static_cast<int32_t>(m_sLastHistoryLine.size());
            if (start >= 0) {
                txtState->setSelStart(start);
                txtState->setSelLength(static_cast<int32_t>(m_sLastHistoryLine.size()));
                txtState->setSelText(stamped);
            }
        }
        txtState->setSelStart(end());
        m_sLastStatusText = line;
        // Kept exactly as written, with stamp and line break, because its length is what the next
        // repeat selects.
        m_sLastHistoryLine = stamped;
    });
}

// --- actions ---

void DiagControl::sendCommand(int16_t number, int32_t confirmationId) {
    const std::string frame = m_objParameterManager->CommandGenerator()->GenericCommandFrameDocument(
        number, "0", PandevCommand::fdt_only, false, 0, false, true, confirmationId);
    if (frame.empty()) {
        // There is room for one id, so a handler that sends ends with finishUnsentCommand() before
        // another command can be noted.
        m_unsentCommand = confirmationId;
        return;
    }
    m_objParameterManager->SendGenericCommand(frame, PandevDtm::EmptyVariablesDocument(), "");
}

void DiagControl::finishUnsentCommand() {
    // A failure row may itself go on to a command the definitions lack.
    while (m_unsentCommand && !releasing()) {
        const int32_t id = *m_unsentCommand;
        // Emptied before the completion is handled, since that step may note a new id, which the
        // loop must then find.
        m_unsentCommand.reset();
        // The ids go to the function that handles their real completion: status read and master
        // reset to the user-defined one; self test, opening read and flag reset to the sequence
        // one.
        if (id == kStatusReadId || id == kMasterResetId)
            userDefinedCommandFinished(id, false);
        else
            sequenceFinished(id, false);
    }
}

void DiagControl::ReadMoreStatus() {
    // Without this request ShowVariable() would drop the bytes when they come in. The pending flag
    // is left to the callers, which set it right after this call.
    m_bStatusRequested = true;
    cmdSelfTest->setEnabled(false);
    cmdReadStatus->setEnabled(false);
    sendCommand(kReadAdditionalStatus, kStatusReadId);
}

// Second half of a self test, master reset or flag reset that succeeded. The buttons are still
// locked from the first half, and the completion of kStatusReadId gives them back.
void DiagControl::goOnReadingStatus(int16_t textId) {
    const std::string reported = text(textId);
    buttonBar()->StatusText(reported);
    AddHistoryLine(reported);
    ReadMoreStatus();
    buttonBar()->Busy(true);
    // Must be set before the event handler reaches finishUnsentCommand(); a kStatusReadId
    // completion is ignored without it, and the buttons would stay locked.
    m_bStatusReadPending = true;
}

void DiagControl::SetActionButtons(bool enabled) {
    if (enabled) {
        if (mayRunDeviceActions()) {
            cmdSelfTest->setEnabled(true);
            cmdResetConfig->setEnabled(true);
            cmdMasterreset->setEnabled(true);
        }
        cmdReadStatus->setEnabled(true);
        checkCyclic->setEnabled(true);
        // Setting the box back to checked raises Click, which starts a new cyclic read with a new
        // invoke id.
        checkCyclic->setValue(m_iSavedCyclicState);
        return;
    }
    cmdMasterreset->setEnabled(false);
    cmdResetConfig->setEnabled(false);
    cmdSelfTest->setEnabled(false);
    cmdReadStatus->setEnabled(false);
    // Saved before the box is unchecked below. Do not lock twice in a row: the second call would
    // save the unchecked state and cyclic reading would not resume.
    m_iSavedCyclicState = checkCyclic->value();
    // Raises Click while a cyclic read runs, and that handler stops the read, writes its own
    // status text and sets the bar to not busy. Callers therefore mark the bar busy after this
    // function.
    checkCyclic->setValue(ui::CheckBox::kUnchecked);
    checkCyclic->setEnabled(false);
    clearHistory();
}

void DiagControl::giveActionsBack(bool succeeded) {
    if (succeeded) {
        SetActionButtons(true);
        return;
    }
    // The core ends the connection right after a failed action's end, and a cyclic read started
    // now would end with it: cyclic reading resumes once the core is done.
    const int16_t saved = std::exchange(m_iSavedCyclicState, ui::CheckBox::kUnchecked);
    SetActionButtons(true);
    m_iSavedCyclicState = saved;
    if (saved != ui::CheckBox::kChecked)
        return;
    // The message holds a weak reference, so a page closed in the meantime is not kept alive by
    // it.
    const std::weak_ptr<DiagControl> weak = std::static_pointer_cast<DiagControl>(shared_from_this());
    os::MessageLoop::current().post(0, [weak] {
        const auto page = weak.lock();
        // A disabled box means that another action has locked the page since, and a cyclic read
        // must not start in the middle of it.
        if (page && !page->releasing() && page->checkCyclic->enabled())
            page->checkCyclic->setValue(page->m_iSavedCyclicState);
    });
}

bool DiagControl::actionRunning() const {
    const bool cyclic = checkCyclic->value() == ui::CheckBox::kChecked;
    // Master reset and flag reset have no pending flag of their own and show here through the busy
    // bar. The box is unchecked while they run, so leaving out the cyclic case does not hide them.
    return m_bInitialReadPending || m_bStatusReadPending || m_bSelfTestPending || (buttonBar()->busy() && !cyclic);
}

void DiagControl::ReleaseBusyWhenIdle() {
    // A finished command must not clear the bar under something else: if the user ticks cyclic
    // reading during the opening read, the bar stays busy when that read ends.
    if (checkCyclic->value() != ui::CheckBox::kChecked && !m_bInitialReadPending && !m_bStatusReadPending &&
        !m_bSelfTestPending)
        buttonBar()->Busy(false);
}

// Runs for a user's click and for setValue() calls alike; SetActionButtons(), GoingOnline and the
// end of a cyclic read count on it to stop or restart the read.
void DiagControl::checkCyclic_Click() {
    if (checkCyclic->value() == ui::CheckBox::kChecked) {
        // The history keeps what it said, why a cyclic read ended above all; the same text again
        // gets a line of its own.
        m_sLastStatusText.clear();
        m_sCyclicInvokeId = m_objParameterManager->ReadCyclicPVValue();
        buttonBar()->StatusText(text(kDiagControlReadingText));
        buttonBar()->Busy(true);
        return;
    }
    m_objParameterManager->StopCyclicExecution(m_sCyclicInvokeId);
    buttonBar()->StatusText(text(kCyclicStoppedText));
    buttonBar()->Busy(false);
}

void DiagControl::cmdReadStatus_Click() {
    SetActionButtons(false);
    m_bStatusRequested = true;
    clearHistory();
    // Belongs to emptying the box: a next line with the remembered text would count as a repeat
    // and look for an old line that is no longer there.
    m_sLastStatusText.clear();
    buttonBar()->StatusText(text(kStatusReadingText));
    ReadMoreStatus();
    m_bStatusReadPending = true;
    buttonBar()->Busy(true);
    finishUnsentCommand();
}

void DiagControl::cmdSelfTest_Click() {
    com::trap([&] {
        m_bStatusRequested = true;
        // Asked before anything is locked, so a cancel has no buttons to give back and no cyclic
        // read to resume.
        if (m_objUserMessageService->Question(text(kSelfTestQuestion), "", kQuestionButtons) ==
            plinth::UserMessage::kCancel)
            return;
        SetActionButtons(false);
        m_sLastStatusText.clear();
        cmdReadStatus->setEnabled(false);
        cmdSelfTest->setEnabled(false);
        buttonBar()->Busy(true);
        buttonBar()->StatusText(text(kSelfTestRunningText));
        sendCommand(kSelfTest, kSelfTestId);
        // Set before finishUnsentCommand(), because sequenceFinished() ignores a kSelfTestId
        // completion while the flag is false.
        m_bSelfTestPending = true;
        finishUnsentCommand();
    });
}

void DiagControl::cmdMasterreset_Click() {
    SetActionButtons(false);
    buttonBar()->StatusText(text(kMasterResetRunningText));
    sendCommand(kMasterReset, kMasterResetId);
    buttonBar()->Busy(true);
    finishUnsentCommand();
}

int16_t DiagControl::flagResetCommand() {
    // Above HART 6 the flag is reset with command 4 where the device type's definitions define
    // it; otherwise with 38, which the download sends as well and every revision has.
    if (hartVersion() > PandevDtm::HART6 &&
        m_objParameterManager->GenericCommandManager()->GetCommand(kResetFlagHart7, "0"))
        return kResetFlagHart7;
    return kResetFlag;
}

void DiagControl::cmdResetConfig_Click() {
    buttonBar()->StatusText(text(kFlagResettingText));
    // Remembered for the completion, which carries only the confirmation id: a failed command 4
    // gets an extra history line there, a failed 38 does not.
    m_iFlagResetCommand = flagResetCommand();
    sendCommand(m_iFlagResetCommand, kFlagResetId);
    SetActionButtons(false);
    // Follows SetActionButtons(false), since stopping a running cyclic read there sets the bar to
    // not busy.
    buttonBar()->Busy(true);
    finishUnsentCommand();
}

void DiagControl::ButtonControl_Close() {
    m_objParameterManager->StopCyclicExecution(m_sCyclicInvokeId);
    // With the id cleared, PrepareToRelease() skips its own stop of the same read.
    m_sCyclicInvokeId.clear();
    closeRequest();
}

void DiagControl::ButtonControl_Help() { showHelp(kHelpContextId); }

// --- what the parameter manager reports ---

void DiagControl::m_objParameterManager_ParameterChanged(std::string& parameterList) {
    // Values are shown only while a read of this page is under way: cyclic, status or opening.
    // Changes that arrive at other times leave the display as it is.
    if (checkCyclic->value() != ui::CheckBox::kChecked && !m_bStatusReadPending && !m_bInitialReadPending)
        return;
    std::shared_ptr<fdt::VariablesDocument> document;
    fdt::VariablesConverter converter;
    if (!converter.Read(parameterList, document, m_objSchemaCache))
        return;
    for (const auto& variable : *document->DtmVariables())
        ShowVariable(variable);
}

void DiagControl::m_objParameterManager_InformationAvailable(std::string& info) { AddHistoryLine(info); }

void DiagControl::m_objParameterManager_DeviceStatus(std::string&, std::string& info) { AddHistoryLine(info); }

void DiagControl::m_objParameterManager_GoingOnline(bool& online) {
    if (online)
        return;
    buttonBar()->Busy(false);
    // Raises Click if the box was checked, so the cyclic read is stopped as well when the
    // connection goes down.
    checkCyclic->setValue(ui::CheckBox::kUnchecked);
}

void DiagControl::m_objParameterManager_SequenceFinished(int32_t& action, bool& result) {
    // The work sits in a separate function so that finishUnsentCommand() can call it directly,
    // without entering its own loop again through this event handler.
    sequenceFinished(action, result);
    finishUnsentCommand();
}

void DiagControl::m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result) {
    userDefinedCommandFinished(commandId, result);
    finishUnsentCommand();
}

// Used when handling a completion threw halfway: it frees the bar and the buttons, which would
// otherwise stay locked. It has a trap of its own, so a second failure does not leave the handler.
void DiagControl::recoverFromHandlerError() {
    com::trap([&] {
        clearStatusLine();
        buttonBar()->Busy(false);
        SetActionButtons(true);
    });
}

void DiagControl::sequenceFinished(int32_t action, bool result) {
    const auto failure = com::trap([&] {
        switch (action) {
        case kSelfTestId:
            if (!m_bSelfTestPending)
                return;
            m_bSelfTestPending = false;
            if (result) {
                // The buttons stay locked here; they come back when the status read that starts
                // now has ended.
                goOnReadingStatus(kSelfTestPassedText);
                return;
            }
            AddHistoryLine(text(kSelfTestFailedText));
            clearStatusLine();
            buttonBar()->Busy(false);
            if (mayRunDeviceActions())
                giveActionsBack(false);
            return;
        case kInitialReadId:
            if (!m_bInitialReadPending)
                return;
            m_bInitialReadPending = false;
            clearStatusLine();
            showOpeningRead(result);
            ReleaseBusyWhenIdle();
            return;
        case kFlagResetId:
            m_bStatusReadPending = false;
            buttonBar()->Busy(false);
            if (result) {
                goOnReadingStatus(kFlagResetText);
                return;
            }
            AddHistoryLine(text(kFlagResetFailedText));
            if (m_iFlagResetCommand == kResetFlagHart7)
                AddHistoryLine(text(kFlagResetHart7Text));
            clearStatusLine();
            buttonBar()->Busy(false);
            giveActionsBack(false);
            // Also resets the byte boxes, so bytes of an earlier read do not stand beside the
            // report of a failed action.
            ShowPrimaryVariable();
            return;
        default:
            return;
        }
    });
    if (failure)
        recoverFromHandlerError();
}

void DiagControl::userDefinedCommandFinished(int32_t commandId, bool result) {
    // The cases leave with break, not return, so that the steps after the switch run for every id,
    // including unknown ones and ignored completions.
    const auto failure = com::trap([&] {
        switch (commandId) {
        case kStatusReadId:
            if (!m_bStatusReadPending)
                break;
            m_bStatusReadPending = false;
            // Has to come before giveActionsBack(), which may restart the cyclic read and mark the
            // bar busy again.
            buttonBar()->Busy(false);
            giveActionsBack(result);
            if (!result) {
                // Withdraws the request, so a status that arrives later for another reason is not
                // shown as the answer to this read.
                m_bStatusRequested = false;
                ShowPrimaryVariable();
            }
            AddHistoryLine(text(result ? kStatusReadText : kStatusReadFailedText));
            clearStatusLine();
            break;
        case kMasterResetId:
            m_bStatusReadPending = false;
            buttonBar()->Busy(false);
            if (result) {
                goOnReadingStatus(kMasterResetText);
                break;
            }
            AddHistoryLine(text(kMasterResetFailedText));
            clearStatusLine();
            buttonBar()->Busy(false);
            giveActionsBack(false);
            ShowPrimaryVariable();
            break;
        case kInitialReadId:
            m_bInitialReadPending = false;
            showOpeningRead(result);
            clearStatusLine();
            break;
        case kCyclicReadId:
            // The read has already ended by itself; unchecking brings the box in line and, through
            // Click, frees the bar. The history line then says why the display stopped.
            checkCyclic->setValue(ui::CheckBox::kUnchecked);
            // The read that ended it brought no value: the one shown would pass for its reading.
            if (!result)
                showNoPrimaryValue();
            AddHistoryLine(text(kCyclicEndedText));
            break;
        default:
            break;
        }
        // Placed after the switch because giveActionsBack() may just have enabled the three
        // actions again.
        if (m_objParameterManager->IsSILMode() && m_objParameterManager->IsParentQX512())
            disableDeviceActions();
        // After a master reset that went on to the status read, the pending flag is set and the
        // bar stays busy.
        ReleaseBusyWhenIdle();
    });
    if (failure)
        recoverFromHandlerError();
}

// --- layout ---

void DiagControl::UserControl_Resize() {
    const float w = width();
    const float h = height();
    const float bar = buttonBar()->height();
    // The clamp to zero keeps a very small page from asking for negative sizes. At width 10000 the
    // container gets 10000 - 100 = 9900; its height also leaves out the button bar and a second
    // margin.
    fraContainer->Move(fraContainer->left(), fraContainer->top(), std::max(0.0f, w - kDiagControlMargin),
                       std::max(0.0f, h - kDiagControlMargin - bar - kDiagControlMargin));
    // Only the widths follow the page: at 10000 with left 100, each frame gets 10000 - 300 = 9700.
    // The heights stay as laid out.
    for (const auto& frame : {fraGeneralStatus, fraAdditionalStatus})
        frame->setWidth(std::max(0.0f, w - kDiagControlMargin - frame->left() - kDiagControlMargin));
    // Measured from the frame, so it must come after the frame's new width is set. With frame
    // width 9700 and left 150 the box gets 9450; its height is 2450 - 700 - 100 = 1650.
    txtState->Move(txtState->left(), txtState->top(),
                   std::max(0.0f, fraGeneralStatus->width() - txtState->left() - kDiagControlMargin),
                   std::max(0.0f, fraGeneralStatus->height() - txtState->top() - kDiagControlMargin));
    buttonBar()->SetSize(h, w);
}

} // namespace PandevControls
