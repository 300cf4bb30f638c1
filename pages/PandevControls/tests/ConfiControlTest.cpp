// The offline configuration page through the stand-in frame: who may edit, Apply and OK into the
// data set, the lock held by another client, and the page as a user first sees it.
#include "PageSession.h"
#include "TypedBoxes.h"

#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/MiscControl/MiscControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "core/device/ParameterListManager.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmParameterDocument.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/ButtonControl.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/ControlTreeText.h"
#include "ui/Frame.h"
#include "ui/TabDialog.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;

constexpr long kMaintenance = 3;
constexpr long kPlanningEngineer = 4;

class ConfiControlTest : public PageTest {
protected:
    std::shared_ptr<ConfiControl> open(PageSession& session) {
        return session.open<ConfiControl>(ConfiControl::kProgId);
    }
    static bool applyEnabled(const ConfiControl& page) {
        return page.buttonBar()->button(ui::ButtonControl::Button::Apply)->enabled();
    }
    static void press(const ConfiControl& page, ui::ButtonControl::Button which) {
        ASSERT_TRUE(ui::UserInput::click(*page.buttonBar()->button(which)));
    }
    static bool okEnabled(const ConfiControl& page) {
        return page.buttonBar()->button(ui::ButtonControl::Button::OK)->enabled();
    }
    fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession engineer{project, "Ann", kPlanningEngineer, locks};
};

TEST_F(ConfiControlTest, APlanningEngineerSeesTheDeviceAndMayApply) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    EXPECT_EQ(page->conControl->txtTag->text(), "SIM-7");
    EXPECT_EQ(page->conControl->cmbPVUnit->text(), "%");
    EXPECT_EQ(page->conControl->cmbTransferFunction->text(), "Linear");
    EXPECT_TRUE(applyEnabled(*page));
    EXPECT_TRUE(okEnabled(*page));
    EXPECT_TRUE(page->SSTab1->visible());
}

// The bar hears the resource server before the embedded forms open, the project before the
// layout settings, and the size and the user once the settings are made (the layout's own
// SetSize calls may come between).
TEST_F(ConfiControlTest, OpeningCallsTheBarInTheOrderOfTheSetUp) {
    PageSession maintenance{project, "Bob", kMaintenance, locks};
    const auto page = open(maintenance);
    ASSERT_TRUE(page) << maintenance.out.str();
    const std::vector<std::string> expected{"SetResourceServer(Object)",
                                            "ShowProjectInfo(\"Bob\", \"Plant\")",
                                            "Setting(&H6003008D, 0)",
                                            "Setting(&H6003008C, 1)",
                                            "Setting(&H6003008B, 2)",
                                            "SetSize(8310, 8925)",
                                            "ShowUserInfo(\"Bob\", \"T1822\")",
                                            "Setting(&H6003007C, False)",
                                            "Setting(&H600300A7, True)",
                                            "DisableOK()",
                                            "DisableApply()"};
    const auto& calls = page->buttonBar()->calls();
    std::vector<std::string> seen;
    auto next = calls.begin();
    for (const auto& call : expected) {
        next = std::find(next, calls.end(), call);
        if (next == calls.end())
            break;
        seen.push_back(*next++);
    }
    EXPECT_EQ(seen, expected) << ::testing::PrintToString(calls);
}

TEST_F(ConfiControlTest, ApplyWritesOnlyAValidFormIntoTheDataSet) {
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    auto& form = *page->conControl;
    form.txtMessage->setText("NEW MESSAGE");
    form.txtDamping->setText("1e39");
    press(*page, ui::ButtonControl::Button::Apply);
    EXPECT_NE(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "NEW MESSAGE");
    press(*page, ui::ButtonControl::Button::OK);
    EXPECT_TRUE(engineer.frame->Page(engineer.invokeId)) << "a refused OK keeps the page open";

    form.txtDamping->setText("2");
    press(*page, ui::ButtonControl::Button::Apply);
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "NEW MESSAGE");
    EXPECT_EQ(com::CDbl(engineer.parameters()->GetParameterValue("DAMP_VALUE").held()), 2);
}

// Boxes the user typed into and did not apply are the user's: the frame's own editor changing
// another value (GetParameters, SetParameters) refreshes the page, which shows that value and
// leaves the typed boxes as typed and marked; Apply then writes what was typed.
TEST_F(ConfiControlTest, TypedBoxesSurviveTheFramesOwnSetParametersUntilApplied) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    auto& form = *page->conControl;
    for (const auto& [box, typed] : {std::pair{form.txtMessage, "TYPED_B"}, std::pair{form.txtDamping, "3.5"}}) {
        box->setText("");
        ASSERT_TRUE(ui::UserInput::type(*box, typed));
    }
    ASSERT_TRUE(HasChangeMark(*form.txtMessage));
    ASSERT_TRUE(engineer.frame->SetParameterText(kTag, "DESCRIPTOR", "FRAME DESC")) << engineer.out.str();
    EXPECT_EQ(form.txtDescriptor->text(), "FRAME DESC") << "an untyped box shows the data set";
    // The message was left (marked as the focus left it); the damping still has the focus.
    EXPECT_EQ(form.txtMessage->text(), "TYPED_B");
    EXPECT_TRUE(HasChangeMark(*form.txtMessage));
    EXPECT_EQ(form.txtDamping->text(), "3.5");
    press(*page, ui::ButtonControl::Button::Apply);
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "TYPED_B");
    EXPECT_EQ(com::CDbl(engineer.parameters()->GetParameterValue("DAMP_VALUE").held()), 3.5);
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("DESCRIPTOR").held()), "FRAME DESC");
}

// A box the user typed into and has not applied keeps what was typed, and its mark, when the
// frame's own editor changes that very value, also while the box still has the focus; a box that
// only holds the focus follows the data set. Apply then writes what was typed, and the boxes show
// the data set again, unmarked.
TEST_F(ConfiControlTest, ATypedBoxKeepsWhatWasTypedWhenTheFrameChangesItsOwnValue) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    auto& form = *page->conControl;
    std::vector<TypedBox> rows;
    ASSERT_NO_FATAL_FAILURE(typeAndLetTheFrameChangeThem(engineer, form, rows));

    press(*page, ui::ButtonControl::Button::Apply);
    expectTypedBoxesApplied(engineer, rows);
}

// The offline Apply writes every field into the data set: a code a list cannot show as a table
// entry goes back as the data set held it, not as the list's first entry or first text.
TEST_F(ConfiControlTest, ACodeItsListCannotShowStaysInTheDataSetWhenAnotherFieldIsApplied) {
    const struct {
        const char* name;
        int32_t code;
    } cases[] = {
        {"XFER_FNCT_CODE", 7},        {"XFER_FNCT_CODE", 99},  {"XFER_FNCT_CODE", 128},
        {"XFER_FNCT_CODE", 211},      {"XFER_FNCT_CODE", 245}, {"PV_RANGE_UNITS_CODE", 200},
        {"PV_RANGE_UNITS_CODE", 150}, {"PV_UNITS", 200},       {"PV_UNITS", 150},
        {"SI_UNITS", 7},              {"COUNTRY_CODE", 9090},
    };
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    auto& form = *page->conControl;
    const auto manager = engineer.parameters();
    double damping = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.code));
        engineer.set(c.name, c.code);
        form.GetLatestValues();
        form.txtDamping->setText(std::to_string(++damping));
        press(*page, ui::ButtonControl::Button::Apply);
        EXPECT_EQ(com::CDbl(manager->GetParameterValue("DAMP_VALUE").held()), damping) << "the Apply went through";
        EXPECT_EQ(com::CLng(manager->GetParameterValue(c.name).held()), c.code);
    }
}

// A page changes only the values the user changed on it: the device's clock, read again while the
// page is open (to a fraction of a millisecond no document shows), stays the device's when the user
// applies a damping typed on the page, and no entry of the clock enters the data set.
TEST_F(ConfiControlTest, OKStoresWhatTheUserChangedAndLeavesTheDevicesClockRead) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    ASSERT_TRUE(page->conControl->FrRealTimeClock->visible());
    const auto offline = engineer.parameters()->ParameterListManager();
    ASSERT_EQ(offline->OriginOf("CURRENT_TIME_OF_DAY").kind, PandevDtm::ValueOrigin::Read);
    // A read of the clock while the page is open: 12:00:01 and a thirty-second of a millisecond.
    const double time = (12.0 * 3600 + 1 + 1.0 / 32000) / 86400;
    engineer.setRead("CURRENT_TIME_OF_DAY", com::Variant(com::Date(time)));
    auto& form = *page->conControl;
    form.txtDamping->setText("");
    ASSERT_TRUE(ui::UserInput::type(*form.txtDamping, "2"));
    press(*page, ui::ButtonControl::Button::OK);
    EXPECT_EQ(com::CDbl(engineer.parameters()->GetParameterValue("DAMP_VALUE").held()), 2);
    EXPECT_EQ(offline->OriginOf("CURRENT_TIME_OF_DAY").kind, PandevDtm::ValueOrigin::Read);
    EXPECT_EQ(offline->OriginOf("CURRENT_DATE").kind, PandevDtm::ValueOrigin::Read);
    const auto work = offline->WorkNames();
    for (const char* name : {"DAMP_VALUE", "CURRENT_TIME_OF_DAY", "CURRENT_DATE"})
        EXPECT_EQ(std::count(work.begin(), work.end(), name), name == std::string("DAMP_VALUE") ? 1 : 0) << name;
}

// The offline page never sends a device command, its close included: changes kept at the close
// ("Apply them now?" answered Yes) go into the data set, even with the device's channel set.
TEST_F(ConfiControlTest, TheClosesApplyStoresIntoTheDataSetAndSendsNothing) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    ASSERT_TRUE(page->conControl->CommunicationIsSet());
    engineer.kernel()->UserMessageService()->SetResponder([](const plinth::UserMessage&) { return plinth::UserMessage::kYes; });
    const size_t before = engineer.channel->record().size();
    page->conControl->txtMessage->setText("");
    ASSERT_TRUE(ui::UserInput::type(*page->conControl->txtMessage, "CLOSED"));
    ASSERT_TRUE(ui::UserInput::focus(*page->conControl->txtTag));
    EXPECT_TRUE(engineer.frame->ClosePage(engineer.invokeId));
    testenv::loop().sleep(10000);
    const auto& record = engineer.channel->record();
    EXPECT_EQ(std::count_if(record.begin() + static_cast<std::ptrdiff_t>(before), record.end(),
                            [](const auto& entry) { return entry.kind == frame::ParentChannel::Request::Transaction; }),
              0)
        << "no command reached the device";
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "CLOSED");
    EXPECT_EQ(engineer.device->profile().message, "SIMULATED HART DEVICE");
}

TEST_F(ConfiControlTest, MaintenanceOpensReadOnlyAndEditsOnceTheLockComesBack) {
    PageSession user2{project, "user2", kPlanningEngineer, locks};
    ASSERT_TRUE(open(user2));
    PageSession maintenance{project, "Bob", kMaintenance, locks};
    const auto page = open(maintenance);
    ASSERT_TRUE(page) << maintenance.out.str();
    EXPECT_FALSE(applyEnabled(*page));
    EXPECT_TRUE(page->conControl->txtTag->locked());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1311 user2");
    EXPECT_NE(page->conControl->statusList->list(0).find(": T1311 user2"), std::string::npos);

    ASSERT_TRUE(user2.frame->ClosePage(user2.invokeId));
    EXPECT_TRUE(applyEnabled(*page));
    EXPECT_TRUE(okEnabled(*page));
    EXPECT_FALSE(page->conControl->txtTag->locked());
}

TEST_F(ConfiControlTest, ALockTakenByAnotherClientMakesThePageReadOnly) {
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    ASSERT_TRUE(applyEnabled(*page));
    // The kernel reports another client only to a DTM that holds no lock; raised as it would be.
    engineer.kernel()->LockDataSet.raise("user2");
    EXPECT_EQ(page->buttonBar()->statusText(), "T1311 user2");
    EXPECT_EQ(page->conControl->statusList->listCount(), 1);
    EXPECT_FALSE(applyEnabled(*page));
    EXPECT_FALSE(okEnabled(*page));
    EXPECT_FALSE(page->miscControl->cmdBrowse->visible());
    EXPECT_TRUE(page->miscControl->txtDocumentLink->locked());
}

TEST_F(ConfiControlTest, EventsAfterTheReleaseBeganChangeNothing) {
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    const auto kernel = engineer.kernel();
    const std::string before = page->buttonBar()->statusText();
    ASSERT_TRUE(engineer.frame->ClosePage(engineer.invokeId));
    kernel->LockDataSet.raise("user2");
    EXPECT_EQ(page->buttonBar()->statusText(), before);
}

// The frame hands a new DTM its own document with a code no device holds while the page that
// the DTM's function opened shows the data set: the page changes nothing of the DTM's answer, a
// refusal changes nothing the page shows, and the frame's close of the DTM releases the page.
TEST_F(ConfiControlTest, ACodeNoDeviceHoldsLeavesTheDtmsAnswerAndTheCloseToTheDtm) {
    const struct {
        const char* name;
        double value;
    } cases[] = {{"PV_RANGE_UNITS_CODE", -4e9}, {"PV_UNITS", 70000}, {"XFER_FNCT_CODE", 1e10}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto handOver = [&](PageSession& session) {
            std::shared_ptr<fdt::DtmParameterDocument> document;
            fdt::DtmParameterConverter converter;
            EXPECT_TRUE(converter.Read(session.frame->GetParameters(kTag), document));
            for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables())
                if (variable->name() == each.name)
                    variable->Value()->XML_Variant()->NumberData()->setNumber(each.value);
            std::string text;
            EXPECT_TRUE(converter.Write(document, text));
            return session.frame->SetParameters(kTag, text);
        };
        PageSession alone{project / each.name / "alone", "Ann", kPlanningEngineer, locks};
        const bool taken = handOver(alone);

        PageSession session{project / each.name / "page", "Ann", kPlanningEngineer, locks};
        const std::string pageId = session.frame->InvokeFunction(kTag, 150);
        const auto page = std::dynamic_pointer_cast<ConfiControl>(session.frame->Page(pageId));
        ASSERT_TRUE(page) << session.out.str();
        const std::string shown = ui::ControlTreeText(*page->conControl);
        EXPECT_EQ(handOver(session), taken) << session.out.str();
        if (!taken) {
            EXPECT_EQ(ui::ControlTreeText(*page->conControl), shown);
        }
        EXPECT_TRUE(session.frame->CloseDtm(kTag, false)) << session.out.str();
        EXPECT_FALSE(session.frame->Page(pageId));
    }
}

// A PV unit picked for the data set takes the range units along, as the device moves them when the
// PV units are written (a download then writes the range in the units the device holds); a
// range unit the user picked stays, and the PV unit picked back brings the range units back.
TEST_F(ConfiControlTest, APvUnitPickedTakesTheRangeUnitsAlong) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    auto& form = *page->conControl;
    const auto held = [&](const char* name) { return com::CLng(engineer.parameters()->GetParameterValue(name).held()); };
    const long pvBefore = held("PV_UNITS");
    const auto pick = [&](ui::ComboBox& list, int32_t index) {
        SCOPED_TRACE(list.name() + " line " + std::to_string(index) + " of " + std::to_string(list.listCount()));
        ASSERT_TRUE(ui::UserInput::focus(list));
        list.setListIndex(index);
        ASSERT_TRUE(ui::UserInput::focus(*form.txtMessage));
    };
    const int32_t pvLine = form.cmbPVUnit->listIndex();
    pick(*form.cmbPVUnit, pvLine + 1);
    EXPECT_EQ(form.cmbRangeUnit->text(), form.cmbPVUnit->text());
    press(*page, ui::ButtonControl::Button::Apply);
    ASSERT_NE(held("PV_UNITS"), pvBefore);
    EXPECT_EQ(held("PV_RANGE_UNITS_CODE"), held("PV_UNITS"));

    // Picked back: the range units go back with it.
    pick(*form.cmbPVUnit, pvLine);
    press(*page, ui::ButtonControl::Button::Apply);
    EXPECT_EQ(held("PV_UNITS"), pvBefore);
    EXPECT_EQ(held("PV_RANGE_UNITS_CODE"), pvBefore);

    // A range unit the user picked is the user's.
    const int32_t rangeLine = form.cmbRangeUnit->listIndex();
    pick(*form.cmbRangeUnit, rangeLine + 2);
    const std::string picked = form.cmbRangeUnit->text();
    pick(*form.cmbPVUnit, pvLine + 1);
    EXPECT_EQ(form.cmbRangeUnit->text(), picked);
    press(*page, ui::ButtonControl::Button::Apply);
    EXPECT_NE(held("PV_RANGE_UNITS_CODE"), held("PV_UNITS"));
}

} // namespace
} // namespace PandevControls::testing
