// The configuration form on a host page, over the data set of a simulated device: key filters
// and change marks, the refill from the data set, the check of all fields, the variables
// documents and the release question.
#include "FormHostPage.h"
#include "PageSession.h"

#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/MiscControl/MiscControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "PandevTables/Server.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/IFdtTopology.h"
#include "fdt/SystemTagList.h"
#include "frame/host/FdtFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/ControlTreeText.h"
#include "ui/Font.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/TextBox.h"
#include "ui/CheckBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "os/testing/TempFolder.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace PandevControls::testing {
namespace {

using ui::UserInput;
namespace fs = std::filesystem;

// The stand-in frame with a project tree in which every instance lies below one parent.
class TopologyFrame : public frame::FdtFrame, public fdt::IFdtTopology {
public:
    using FdtFrame::FdtFrame;
    std::string GetParentNodes(const std::string&) override { return parentNodes; }
    std::shared_ptr<com::Object> GetDtmForSystemTag(const std::string& systemTag) override { return Dtm(systemTag); }
    bool ReleaseDtmForSystemTag(const std::string&) override { return true; }
    std::string parentNodes;
};

frame::SimulatedHartProfile deviceOfRevision(int revision) {
    frame::SimulatedHartProfile profile;
    profile.revision = revision;
    return profile;
}

class ConControlTest : public PageTest {
protected:
    std::shared_ptr<FormHostPage> open() {
        const auto page = session.open<FormHostPage>(FormHostPage::kProgId);
        EXPECT_TRUE(page && page->formOpened) << session.out.str();
        return page;
    }
    std::shared_ptr<FormHostPage> openOnDevice(int revision = 7) {
        session.connect(deviceOfRevision(revision));
        return open();
    }
    std::vector<plinth::UserMessage> messages() { return session.kernel()->UserMessageService()->Messages(); }
    std::string tableText(int32_t table, int32_t code) {
        PandevTables::Server server;
        server.Initialize(session.kernel()->ResourceServer());
        return server.GetText(table, code);
    }
    void replace(ui::TextBox& box, const std::string& text) { box.setText(text); }
    // As a user changes a field: the text pasted over what the box shows, then the focus moved on.
    void typeOver(ui::TextBox& box, const std::string& text, ui::Control& next) {
        ui::UserInput::focus(box);
        box.setSelStart(0);
        box.setSelLength(static_cast<int32_t>(box.text().size()));
        ui::UserInput::paste(box, text);
        ui::UserInput::focus(next);
    }

    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession session{testenv::folder().path() / "project", "Ann", 3, locks};
};

TEST_F(ConControlTest, KeysAndPastedTextsBecomeWhatEachFieldHolds) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    replace(*form.txtTag, "");
    ASSERT_TRUE(UserInput::type(*form.txtTag, "ab{cΩ"));
    EXPECT_EQ(form.txtTag->text(), "ABC") << "a character without an ANSI code is refused, not typed as \"?\"";
    replace(*form.txtLowerRange, "");
    UserInput::type(*form.txtLowerRange, "-1.5E+3/");
    EXPECT_EQ(form.txtLowerRange->text(), "-1.5E+3");
    replace(*form.txtFinalAssemblyNo, "");
    UserInput::type(*form.txtFinalAssemblyNo, "1a-2");
    EXPECT_EQ(form.txtFinalAssemblyNo->text(), "12");

    const struct {
        std::shared_ptr<ui::TextBox> box;
        const char* pasted;
        const char* left;
    } cases[] = {
        // A number box keeps a text that is no number: the check of all fields refuses it by name.
        {form.txtLowerRange, "abc", "abc"}, {form.txtDamping, "-/-", "-/-"},      {form.txtDamping, "x", "x"},
        {form.txtUpperRange, "1.2.3", "1.2.3"}, {form.txtFinalAssemblyNo, "", ""},
        {form.txtMessage, "abc", "ABC"},    {form.txtDescriptor, "abc", "abc"},  {form.txtTag, "abcdefghij", "ABCDEFGH"},
        // The device holds 32 characters of long tag: the box takes no more.
        {form.txtLongTag, "LONG TAG OF FORTY CHARACTERS 12345678901", "LONG TAG OF FORTY CHARACTERS 123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->name() + " " + c.pasted);
        replace(*c.box, "");
        ASSERT_TRUE(UserInput::paste(*c.box, c.pasted));
        ASSERT_TRUE(UserInput::focus(*form.txtLongTag));
        EXPECT_EQ(c.box->text(), c.left);
    }
}

TEST_F(ConControlTest, LeavingAChangedFieldMarksItAndTheDataSetValueClearsTheMark) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    ASSERT_EQ(form.txtTag->text(), "SIM-7");
    replace(*form.txtTag, "");
    UserInput::type(*form.txtTag, "abc");
    UserInput::focus(*form.txtMessage);
    EXPECT_TRUE(form.txtTag->font()->underline());
    EXPECT_EQ(form.txtTag->foreColor(), ui::kColorHighlight);
    EXPECT_NE(ui::ControlTreeText(form).find("TextBox txtTag \"ABC\" underlined fore=&H8000000D"), std::string::npos);

    // Another value of the data set keeps the typed field as typed and marked; the form's own
    // write shows what the data set took, unmarked.
    const auto tag = PandevDtm::CreateVariable("TAG", fdt::fdt_packedAscii, com::Variant("SIM-7"));
    form.ShowVariable(tag);
    EXPECT_EQ(form.txtTag->text(), "ABC");
    EXPECT_TRUE(form.txtTag->font()->underline());
    form.SetOwnWrite(true);
    form.ShowVariable(tag);
    form.SetOwnWrite(false);
    EXPECT_EQ(form.txtTag->text(), "SIM-7");
    EXPECT_FALSE(form.txtTag->font()->underline());
    EXPECT_EQ(form.txtTag->foreColor(), ui::kColorWindowText);
}

// Below a safety module the read-only mode arrives as the check box; a value beyond 0 and 1 is
// taken to the nearer end and named on the debugger output.
TEST_F(ConControlTest, TheReadOnlyModeBelowASafetyModuleIsTakenToItsEnds) {
    const os::testing::TempFolder entries;
    const os::testing::EnvironmentScope entriesPath("ServiceEntriesPath", entries.path().string());
    entries.write(fs::path("Kestrin DTM") / "ServiceEntries" / "ServiceEntries.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
                  "<CommonEntries Key=\"SafetyModules\" Value=\"Kestrin DTMs\"/>\r\n</ServiceEntriesList>\r\n");
    testenv::loop().sleep(1001);
    std::ostringstream out;
    const auto host = std::make_shared<TopologyFrame>(testenv::folder().path() / "tree",
                                                      frame::UserInformation{4, "Ann", "Plant"}, out);
    host->OpenDtm(PandevDtm::Main::ProgId, "MUX-1");
    host->OpenDtm(PandevDtm::Main::ProgId, kTag);
    auto parents = std::make_shared<fdt::SystemTagList>();
    auto parent = std::make_shared<fdt::SystemTag>();
    parent->setSystemTag("MUX-1");
    parents->SystemTags()->Add(parent);
    ASSERT_TRUE(fdt::TopologyConverter().Write(parents, host->parentNodes));
    const auto dtm = std::dynamic_pointer_cast<PandevDtm::Main>(host->Dtm(kTag));
    const auto manager = std::dynamic_pointer_cast<PandevDtm::ParameterManager>(dtm->DtmKernel()->ParameterManager());
    ASSERT_TRUE(manager->IsParentQX512()) << out.str();
    const auto page = std::dynamic_pointer_cast<FormHostPage>(host->Page(host->OpenPageAs(kTag, FormHostPage::kProgId)));
    ASSERT_TRUE(page) << out.str();
    auto& form = *page->form;
    struct Case {
        int16_t mode;
        int16_t shown;
        const char* line;
    };
    for (const Case& c : {Case{2, ui::CheckBox::kChecked, "ConControlvalue for silmode Value >1"},
                          Case{-1, ui::CheckBox::kUnchecked, "ConControlvalue for silmode Value <0"},
                          Case{1, ui::CheckBox::kChecked, nullptr}}) {
        SCOPED_TRACE(c.mode);
        testenv::debugger().clear();
        form.ShowVariable(PandevDtm::CreateVariable("HART_READ_ONLY_MODE", fdt::fdt_byte, com::Variant(c.mode)));
        EXPECT_EQ(form.ChkBox_HARTReadOnly->value(), c.shown);
        const auto& lines = testenv::debugger().lines();
        const auto named = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return line.find("silmode") != std::string::npos; });
        EXPECT_EQ(named == lines.end() ? std::string() : *named, c.line ? c.line : "");
    }
    // A mode the box shows as ticked goes back as the data set holds it, not as 1.
    manager->ParameterListManager()->SetValueByName("HART_READ_ONLY_MODE", com::Variant(int16_t{2}), fdt::fdt_byte);
    form.GetLatestValues();
    EXPECT_EQ(form.ChkBox_HARTReadOnly->value(), ui::CheckBox::kChecked);
    EXPECT_EQ(form.ChangedValuesDocument(true).find("HART_READ_ONLY_MODE"), std::string::npos);
    form.ChkBox_HARTReadOnly->setValue(ui::CheckBox::kUnchecked);
    EXPECT_NE(form.ChangedValuesDocument(true).find("HART_READ_ONLY_MODE"), std::string::npos);
    host->CloseDtm(kTag, false);
    host->CloseDtm("MUX-1", false);
}

// The refresh from the data set: a field that only holds the focus follows it (Apply would
// otherwise write the old text back); the field being typed in, not marked until the focus
// leaves it, keeps what the user made of it.
TEST_F(ConControlTest, TheRefreshFollowsAFocusedFieldNobodyTypedIntoAndKeepsTheOneBeingTypedIn) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    const struct {
        std::shared_ptr<ui::Control> field;
        const char* name;
        com::Variant followed;
        std::string followedText;
        std::function<void()> typeInto;
        com::Variant changedWhileTyped;
    } rows[] = {
        {form.txtDescriptor, "DESCRIPTOR", com::Variant("NEW DESC"), "NEW DESC",
         [&] { ASSERT_TRUE(UserInput::type(*form.txtDescriptor, "MINE")); }, com::Variant("OTHER DESC")},
        // A line picked in a list, the focus still on it.
        {form.cmbPVUnit, "PV_UNITS", com::Variant(int16_t{32}), tableText(2, 32),
         [&] { form.cmbPVUnit->setListIndex(form.cmbPVUnit->listIndex() + 1); }, com::Variant(int16_t{57})},
    };
    const auto shown = [](const ui::Control& field) {
        if (const auto* box = dynamic_cast<const ui::TextBox*>(&field))
            return box->text();
        return dynamic_cast<const ui::ComboBox&>(field).text();
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(UserInput::focus(*row.field));
        session.set(row.name, row.followed);
        form.GetLatestValues();
        EXPECT_EQ(shown(*row.field), row.followedText);
        EXPECT_FALSE(HasChangeMark(*row.field));

        row.typeInto();
        const std::string typed = shown(*row.field);
        ASSERT_NE(typed, row.followedText);
        session.set(row.name, row.changedWhileTyped);
        form.GetLatestValues();
        EXPECT_EQ(shown(*row.field), typed);
        UserInput::focus(*form.txtMessage);
        EXPECT_TRUE(HasChangeMark(*row.field)) << "marked as the focus leaves it";
    }
}

TEST_F(ConControlTest, TheCheckOfAllFieldsShowsTheFirstFindingAndFocusesItsField) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    const struct {
        std::shared_ptr<ui::TextBox> box;
        const char* text;
        const char* finding; // "" when the check passes
    } cases[] = {
        {form.txtDamping, "1e39", "T1155"},         {form.txtDamping, "", "T1155"},
        {form.txtUpperRange, "1e-46", "T1156"},     {form.txtUpperRange, "-/-", "T1156"},
        {form.txtLowerRange, "abc", "T1157"},       {form.txtFinalAssemblyNo, "16777215", ""},
        {form.txtFinalAssemblyNo, "16777216", "T1158"}, {form.txtFinalAssemblyNo, "-5", "T1158"},
        {form.txtTransducerSerialNo, "1.5", "T1159"}, {form.txtTransducerSerialNo, "0", ""},
    };
    // The last case's box, still focused and typed into, is the user's until put back as shown:
    // the refresh leaves it alone.
    std::shared_ptr<ui::TextBox> last;
    std::string lastShown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->name() + " " + c.text);
        if (last) {
            last->setText(lastShown);
            SetChangeMark(*last, false);
        }
        form.GetLatestValues();
        session.kernel()->UserMessageService()->ClearMessages();
        last = c.box;
        lastShown = c.box->text();
        replace(*c.box, c.text);
        const bool passed = form.ValidateAll();
        EXPECT_EQ(passed, std::string(c.finding).empty());
        if (passed)
            continue;
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, c.finding);
        EXPECT_EQ(messages()[0].caption, "T1150");
        EXPECT_EQ(page->focusedControl(), c.box);
    }
}

TEST_F(ConControlTest, TheFirstUnitCountsAsChosenAndOnlyAMissingLineIsAFinding) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    session.set("PV_UNITS", 1);
    form.GetLatestValues();
    EXPECT_EQ(form.cmbPVUnit->listIndex(), 0);
    EXPECT_TRUE(form.ValidateAll());
    // A code the unit table lacks is shown as its number on a line of its own: no finding, never
    // written back as another unit, and the full document gives it back as it is.
    session.set("PV_UNITS", 200);
    form.GetLatestValues();
    EXPECT_EQ(form.cmbPVUnit->text(), "200");
    EXPECT_TRUE(form.ValidateAll());
    EXPECT_EQ(form.ChangedValuesDocument(true), "");
    const std::string full = form.ChangedValuesDocument(false);
    const auto row = full.find("\"PV_UNITS\"");
    ASSERT_NE(row, std::string::npos);
    EXPECT_NE(full.find("200", row), std::string::npos);
    // Only a list without a chosen line is a finding.
    form.cmbPVUnit->setListIndex(-1);
    EXPECT_FALSE(form.ValidateAll());
    EXPECT_EQ(messages().back().text, "T1152");
    EXPECT_EQ(form.ChangedValuesDocument(false).find("\"PV_UNITS\""), std::string::npos);
}

TEST_F(ConControlTest, WithoutCommunicationBothRangesZeroSkipTheUnits) {
    const auto page = open();
    auto& form = *page->form;
    ASSERT_FALSE(form.CommunicationIsSet());
    form.cmbRangeUnit->setListIndex(-1);
    replace(*form.txtLowerRange, "0");
    replace(*form.txtUpperRange, "0");
    EXPECT_TRUE(form.ValidateAll());
    replace(*form.txtLowerRange, "0.0");
    EXPECT_FALSE(form.ValidateAll());
    EXPECT_EQ(messages().back().text, "T1153");
}

TEST_F(ConControlTest, TheRefillShowsCodesAsTheirTextsOrTheirNumbers) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    // Codes as the device may hold them, its own word, not judged as entries.
    const auto shown = [&](const char* name, const com::Variant& value) {
        session.setRead(name, value);
        form.GetLatestValues();
    };
    shown("COUNTRY_CODE", 6869);
    EXPECT_EQ(form.CmbCountryCode->text(), "Germany");
    const int32_t countries = form.CmbCountryCode->listCount();
    // A code without a text is the device's all the same: shown as its number, never as "-/-".
    shown("COUNTRY_CODE", 65);
    EXPECT_EQ(form.CmbCountryCode->text(), "65");
    shown("COUNTRY_CODE", 9090);
    EXPECT_EQ(form.CmbCountryCode->text(), "9090");
    shown("COUNTRY_CODE", 6869);
    EXPECT_EQ(form.CmbCountryCode->text(), "Germany");
    EXPECT_EQ(form.CmbCountryCode->listCount(), countries) << "the line of a code without a name went with it";
    shown("XFER_FNCT_CODE", 127);
    EXPECT_EQ(form.cmbTransferFunction->text(), "127");
    shown("XFER_FNCT_CODE", 250);
    EXPECT_EQ(form.cmbTransferFunction->text(), "Not Used");
    form.ShowVariable(PandevDtm::CreateVariable("XFER_FNCT_CODE", fdt::fdt_unsigned, com::Variant(250)));
    EXPECT_EQ(form.cmbTransferFunction->listIndex(), 1 + [&] {
        PandevTables::Server server;
        server.Initialize(session.kernel()->ResourceServer());
        return server.TableIndex(3, 250);
    }());
    shown("SI_UNITS", com::Variant(static_cast<int32_t>(form.SIUnitsTable()->Count())));
    EXPECT_EQ(form.CmbSIUnits->text(), std::to_string(form.SIUnitsTable()->Count()));
    shown("RTC_FLAGS", 0);
    EXPECT_EQ(form.lblRTCFlagStatus->caption(), "Clock Flag is Not Classified");
    shown("POLL_ADDR", 0);
    EXPECT_EQ(form.txtPollingState->text(), "T1160");
    shown("POLL_ADDR", 1);
    EXPECT_EQ(form.txtPollingState->text(), "T1161");
    EXPECT_TRUE(form.FrRealTimeClock->visible());
    // The clock frame's height, Frame5's as designed, and 20 between.
    EXPECT_EQ(form.height(), 2055 + 4455 + 20);
}

TEST_F(ConControlTest, AHart6DeviceHasNoClockFrame) {
    const auto page = openOnDevice(6);
    auto& form = *page->form;
    EXPECT_FALSE(form.FrRealTimeClock->visible());
    EXPECT_EQ(form.height(), 4455); // Frame5's as designed
    EXPECT_EQ(form.CmbCountryCode->listCount(), 0);
    EXPECT_EQ(form.CmbSIUnits->listCount(), 0);
    EXPECT_EQ(form.ChangedValuesDocument(false).find("COUNTRY_CODE"), std::string::npos);
}

TEST_F(ConControlTest, TheChangedOnlyDocumentHoldsWhatTheUserChanged) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    EXPECT_EQ(form.ChangedValuesDocument(true), "");
    EXPECT_NE(form.ChangedValuesDocument(false), "");

    // "-/-" is no choice: only the full document writes -1.
    session.set("XFER_FNCT_CODE", 250);
    form.GetLatestValues();
    EXPECT_EQ(form.ChangedValuesDocument(true), "");
    EXPECT_NE(form.ChangedValuesDocument(false).find("XFER_FNCT_CODE"), std::string::npos);

    // The SI-units placeholder names no table entry; the document is built without it.
    form.CmbSIUnits->setListIndex(0);
    replace(*form.txtMessage, "NEW");
    const std::string changed = form.ChangedValuesDocument(true);
    EXPECT_NE(changed.find("MESSAGE"), std::string::npos);
    EXPECT_EQ(changed.find("SI_UNITS"), std::string::npos);
    EXPECT_EQ(changed.find("TAG"), std::string::npos);

    session.set("COUNTRY_CODE", 0);
    form.GetLatestValues();
    EXPECT_EQ(form.ChangedValuesDocument(true).find("COUNTRY_CODE"), std::string::npos);
    EXPECT_EQ(form.ChangedValuesDocument(false).find("COUNTRY_CODE"), std::string::npos);
}

TEST_F(ConControlTest, BuildingADocumentLeavesTheFunctionListAlone) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    page->documentLink->txtDocumentLink->setText("C:\\doc.pdf");
    const auto before = session.frame->notices().size();
    EXPECT_NE(form.ChangedValuesDocument(true).find("ZEB_DOCUMENT_LINK"), std::string::npos);
    EXPECT_NE(form.ChangedValuesDocument(false).find("ZEB_DOCUMENT_LINK"), std::string::npos);
    EXPECT_EQ(session.frame->notices().size(), before);
    EXPECT_TRUE(form.DocumentLinkChanged());
}

TEST_F(ConControlTest, ADocumentThatCannotBeBuiltIsReported) {
    const auto page = openOnDevice();
    auto& form = *page->form;
    replace(*form.txtDamping, "abc");
    EXPECT_EQ(form.ChangedValuesDocument(false), "");
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().caption, "T1150");
}

TEST_F(ConControlTest, AnAppliedLinkRebuildsTheFunctionListOnce) {
    const auto page = open();
    session.kernel()->UserMessageService()->SetResponder([](const plinth::UserMessage&) {
        return plinth::UserMessage::kYes;
    });
    page->documentLink->txtDocumentLink->setText("C:\\doc.pdf");
    const auto functionsChanged = [&] {
        return std::count_if(session.frame->notices().begin(), session.frame->notices().end(),
                             [](const std::string& notice) { return notice.starts_with("Functions changed"); });
    };
    const auto before = functionsChanged();
    session.frame->ClosePage(session.invokeId);
    EXPECT_EQ(com::CStr(session.parameters()->GetParameterValue("ZEB_DOCUMENT_LINK").held()), "C:\\doc.pdf");
    EXPECT_EQ(functionsChanged(), before + 1);
}

TEST_F(ConControlTest, TheReleaseAsksOnlyWhileTheHostClosedWithNone) {
    const auto page = open();
    auto& form = *page->form;
    std::vector<std::string> questions;
    session.kernel()->UserMessageService()->SetResponder([&](const plinth::UserMessage& message) {
        questions.push_back(message.text);
        return plinth::UserMessage::kNo;
    });
    typeOver(*form.txtMessage, "CHANGED", *form.txtTag);
    ASSERT_TRUE(form.HasChanges());
    form.setCloseKind(CloseKind::OK);
    session.frame->ClosePage(session.invokeId);
    EXPECT_TRUE(questions.empty());

    const auto again = open();
    typeOver(*again->form->txtMessage, "CHANGED", *again->form->txtTag);
    EXPECT_TRUE(again->form->PrepareToRelease());
    EXPECT_EQ(questions, std::vector<std::string>{"T2560"});
    EXPECT_NE(com::CStr(session.parameters()->GetParameterValue("MESSAGE").held()), "CHANGED");
}

// A value that reached the data set while the form was open is no change of the user's: the
// close offers only what was typed on the form, and nothing when nothing was.
TEST_F(ConControlTest, TheCloseOffersOnlyWhatWasTypedOnTheForm) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a message typed" : "nothing typed");
        const auto page = open();
        auto& form = *page->form;
        std::vector<std::string> questions;
        session.kernel()->UserMessageService()->SetResponder([&](const plinth::UserMessage& message) {
            questions.push_back(message.text);
            return plinth::UserMessage::kYes;
        });
        session.set("DESCRIPTOR", com::Variant(std::string("BEHIND")));
        session.set("LOWER_RANGE_VALUE", com::Variant(42.0));
        if (typed)
            typeOver(*form.txtMessage, "TYPED", *form.txtTag);
        EXPECT_EQ(form.HasChanges(), typed);
        EXPECT_TRUE(session.frame->ClosePage(session.invokeId));
        EXPECT_EQ(questions.size(), typed ? 1u : 0u);
        EXPECT_EQ(com::CStr(session.parameters()->GetParameterValue("DESCRIPTOR").held()), "BEHIND");
        EXPECT_EQ(com::CDbl(session.parameters()->GetParameterValue("LOWER_RANGE_VALUE").held()), 42.0);
        EXPECT_EQ(com::CStr(session.parameters()->GetParameterValue("MESSAGE").held()) == "TYPED", typed);
    }
}

// A step of the close that raises (here the answer to its question) is told to the frame, and
// the release goes on: the page closes, lets its data set go and hears no later change.
TEST_F(ConControlTest, TheReleaseGoesOnWhenTheClosesStepRaises) {
    const auto page = open();
    auto& form = *page->form;
    session.kernel()->UserMessageService()->SetResponder([](const plinth::UserMessage&) -> long {
        com::raise(5, "Frame", "The answer could not be given.");
    });
    typeOver(*form.txtMessage, "TYPED", *form.txtTag);
    ASSERT_TRUE(form.HasChanges());
    ASSERT_EQ(locks->Holder(kTag), "Ann");
    const auto from = session.frame->notices().size();
    EXPECT_TRUE(session.frame->ClosePage(session.invokeId)) << session.out.str();
    EXPECT_FALSE(session.frame->Page(session.invokeId));
    const std::vector<std::string> told(session.frame->notices().begin() + static_cast<std::ptrdiff_t>(from),
                                        session.frame->notices().end());
    EXPECT_NE(std::find_if(told.begin(), told.end(),
                           [](const std::string& notice) {
                               return notice.starts_with("Error [") &&
                                      notice.find("The answer could not be given.") != std::string::npos;
                           }),
              told.end())
        << session.out.str();
    EXPECT_NE(com::CStr(session.parameters()->GetParameterValue("MESSAGE").held()), "TYPED");
    session.set("MESSAGE", com::Variant(std::string("LATER")));
    EXPECT_EQ(form.txtMessage->text(), "TYPED") << "a released form follows no change";
    EXPECT_EQ(locks->Holder(kTag), std::nullopt) << "the page let its data set go";
}

} // namespace
} // namespace PandevControls::testing
