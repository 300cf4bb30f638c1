// The data set of DTMs the stand-in frame opens, as the kernel, the other clients of the project
// and the pages exchange it: the lock, the frame's parameter documents, saving, changed
// parameters of another client, comparison, configuration data and the audit trail.
#include "core/parameters/tests/InstalledDataSet.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"
#include "xml/PlainText.h"
#include "fdt/VariablesConverter.h"
#include "plinth/PropertyBag.h"

#include <cmath>
#include <functional>

namespace PandevDtm::test {
namespace {

// A variables document of the variables.
std::string variablesDocument(const std::vector<std::shared_ptr<fdt::DtmVariable>>& variables) {
    // The document is put together in memory and then written by the converter, so the tests that
    // pass it on exercise real XML. A failed write is reported but does not end the helper, and
    // the caller then gets whatever text there is.
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->setNodeId("REQUIRED");
    for (const auto& variable : variables)
        document->DtmVariables()->Add(variable);
    std::string text;
    EXPECT_TRUE(fdt::VariablesConverter().Write(document, text));
    return text;
}

// The default type is the one the DTM's own TAG has. A test that wants a type mismatch passes
// fdt_ascii and gets a document that differs in nothing else.
std::shared_ptr<fdt::DtmVariable> tag(const char* value, fdt::Fdt_dataType type = fdt::fdt_packedAscii) {
    return CreateVariable("TAG", type, com::Variant(value));
}

class DataSetExchange : public InstalledDataSet {
protected:
    // Reads the TAG variable of the offline list, not the tag attribute of the data set document.
    // The two can differ in a document, and the tests rely on seeing what the variable holds. A
    // data set nobody has written yet gives "-/-".
    std::string tagOf(const std::shared_ptr<Main>& main) { return com::CStr(offline(main)->GetValueByName("TAG")); }
};

// The manager counts its locks and the kernel hears of the edges alone: counts 0 to 1 to 2 make
// one lock request, 2 to 1 makes no unlock, and 1 to 0 makes one.
TEST_F(DataSetExchange, OnlyTheFirstLockAndTheLastReleaseReachTheKernel) {
    const auto manager = parameters(open());
    EXPECT_TRUE(manager->IncrementLocks());
    EXPECT_TRUE(manager->IncrementLocks());
    EXPECT_EQ(manager->LockCount(), 2);
    EXPECT_EQ(kernelRequests.locks, 1);
    EXPECT_TRUE(manager->DecrementLocks());
    EXPECT_EQ(kernelRequests.unlocks, 0);
    EXPECT_TRUE(manager->DecrementLocks());
    EXPECT_EQ(kernelRequests.unlocks, 1);
    // A release at count 0 succeeds without a kernel request and the count stays 0, so one release
    // too many neither turns the count negative nor unlocks twice.
    EXPECT_TRUE(manager->DecrementLocks()) << "no lock held";
    EXPECT_EQ(kernelRequests.unlocks, 1);
    EXPECT_EQ(manager->Get_LockCount(), 0);
}

// Both frames open the same tag, HART-1, so the two managers compete for one data set. The refused
// request must leave the count at 0, otherwise a later release would reach the kernel for a lock
// this client does not hold.
TEST_F(DataSetExchange, ALockHeldByAnotherClientLeavesThePageReadOnly) {
    const auto otherFrame = frameOf(4);
    const auto other = parameters(open(otherFrame, "HART-1"));
    const auto manager = parameters(open());
    ASSERT_TRUE(other->IncrementLocks());
    // Remembered rather than taken as 0, so the check further down is about this client's release
    // alone. Releasing after a refused lock returns true, which lets a caller pair the two calls
    // without looking at the first result.
    const int unlocks = kernelRequests.unlocks;
    EXPECT_FALSE(manager->IncrementLocks());
    EXPECT_EQ(manager->LockCount(), 0);
    EXPECT_TRUE(manager->DecrementLocks());
    EXPECT_EQ(kernelRequests.unlocks, unlocks);
    EXPECT_TRUE(other->DecrementLocks());
}

TEST_F(DataSetExchange, TheLastReleaseSavesAChangedDataSetWhenTheFrameAgrees) {
    // Each round opens a tag of its own, so the second starts with an untouched data set and not
    // with the one the first has saved.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "save refused" : "save granted");
        const std::string systemTag = refused ? "HART-2" : "HART-1";
        const auto main = open(systemTag);
        const auto manager = parameters(main);
        // The reference is kept across the release. The states are set through the manager below
        // and read back through this reference, so it is the same document object before and
        // after.
        const auto& document = *manager->dataSetDocument();
        ASSERT_TRUE(manager->IncrementLocks());
        offline(main)->SetValueByName("TAG", com::Variant("PT-1"), fdt::fdt_packedAscii);
        // Both states are moved away from 1 by hand. The granted save has to bring them back to 1,
        // while the refused one has to leave them at 2.
        manager->dataSetDocument()->setDataSetState(2);
        manager->dataSetDocument()->setStorageState(2);
        // The reset drops the requests made by opening and locking, so the counts below belong to
        // the release. The refusal has to be set after it, because the reset would clear the flag
        // again.
        kernelRequests = KernelRequests{};
        kernelRequests.refuseSave = refused;
        EXPECT_TRUE(manager->DecrementLocks());
        EXPECT_EQ(kernelRequests.saves, 1);
        // The unlock is sent whether or not the save was granted. A refused save must not keep
        // other clients locked out; the changes stay in the data set, which remains dirty.
        EXPECT_EQ(kernelRequests.unlocks, 1);
        EXPECT_EQ(offline(main)->ParametersAreDirty(), refused);
        EXPECT_EQ(document.dataSetState(), refused ? 2 : 1);
        EXPECT_EQ(document.storageState(), refused ? 2 : 1);
    }
}

// Two different reasons lead to the same refusal: a data set opened by this client but locked by
// another, and one opened in a frame whose user is an observer. Neither may change a value or a
// state.
TEST_F(DataSetExchange, TheFrameCannotWriteWhileAnotherClientHoldsTheDataSetOrForAnObserver) {
    const auto otherFrame = frameOf(4);
    const auto holder = parameters(open(otherFrame, "HART-1"));
    const auto locked = open();
    // Taken after the other client's data set is already open, so what stands in the way is the
    // lock at the time of writing and not anything found on opening.
    ASSERT_TRUE(holder->IncrementLocks());
    const auto observerFrame = frameOf(1);
    const auto observed = open(observerFrame, "HART-2");

    // The refusal says why.
    const std::pair<std::shared_ptr<Main>, std::string> refused[] = {
        {locked, "The parameters were not set: another client of the project holds the data set"},
        {observed, "The parameters were not set: an observer may not change the data set."}};
    for (const auto& [main, why] : refused) {
        SCOPED_TRACE(why);
        const auto manager = parameters(main);
        const auto before = states(main);
        // Cleared first so that the check below means something: SetParameters leaves the flag set
        // even when it refuses the document.
        manager->bIsBDMParam = false;
        EXPECT_FALSE(manager->SetParameters("", "", dataSetDocument({tag("PT-2")}, "PT-2")));
        // The reason has to stand at the very start of the message. More text may follow it, which
        // is why this is not a comparison of the whole message.
        EXPECT_EQ(manager->GetErrorMessage().find(why), 0u) << manager->GetErrorMessage();
        EXPECT_TRUE(manager->bIsBDMParam);
        // The document and its tag attribute both say PT-2. With the states as before and the tag
        // still "-/-", no part of the refused document has been taken over.
        EXPECT_EQ(states(main), before);
        EXPECT_EQ(tagOf(main), "-/-");
    }
    EXPECT_TRUE(holder->DecrementLocks());
}

// A text where a number variable's number belongs refuses the document, naming the variable and why.
TEST_F(DataSetExchange, ATextForANumberRefusesTheDocumentByName) {
    const auto manager = parameters(open());
    std::string text = manager->GetParameters("", "");
    const std::string number = "<fdt:NumberData fdt:number=\"0\"/>";
    // The search begins at the name of DAMP_VALUE, since other variables may hold a 0 written the
    // same way. Should the name be absent, the inner find gives npos, the outer one then finds
    // nothing either, and the assertion stops the test before the replace.
    const auto at = text.find(number, text.find("fdt:name=\"DAMP_VALUE\""));
    ASSERT_NE(at, std::string::npos);
    // Only the value element is exchanged. The variable keeps its name and its float type, so the
    // text "abc" is the one thing wrong with an otherwise complete document.
    text.replace(at, number.size(), "<fdt:StringData fdt:string=\"abc\"/>");
    EXPECT_FALSE(manager->SetParameters("", "", text));
    EXPECT_NE(manager->GetErrorMessage().find("DAMP_VALUE: The value \"abc\" is no number, and its float variable "
                                              "takes only a number."),
              std::string::npos)
        << manager->GetErrorMessage();
}

TEST_F(DataSetExchange, TheFramesDocumentMustNameTheDataSetsVariablesWithTheirTypes) {
    const auto main = open();
    const auto manager = parameters(main);
    // In the first case a valid TAG comes before the unknown variable. The tag still reads "-/-"
    // afterwards, so the whole document is judged before its first value is stored.
    struct Refused {
        std::vector<std::shared_ptr<fdt::DtmVariable>> variables;
        const char* why; // the variable that does not fit, named after the text
    } const refused[] = {
        {{tag("PT-3"), CreateVariable("NOT_THERE", fdt::fdt_byte, com::Variant(1))},
         "NOT_THERE: the DTM has no such variable"},
        {{tag("PT-3", fdt::fdt_ascii)}, "TAG: ascii, the DTM's is packedAscii"},
    };
    for (const auto& [variables, why] : refused) {
        EXPECT_FALSE(manager->SetParameters("", "", dataSetDocument(variables, "PT-3")));
        EXPECT_EQ(manager->GetErrorMessage(), std::string("T1636\r\n") + why);
        EXPECT_EQ(tagOf(main), "-/-");
    }
    // Each refusal for a variable that does not fit is also told to the frame, so the two cases
    // make two notices.
    EXPECT_EQ(notices("Error [HART-1]: T1636"), 2);
    // Well-formed XML without a data set element fails on another path: the message begins with
    // the manager's name instead of T1636 and names no variable.
    EXPECT_FALSE(manager->SetParameters("", "", "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\"><Other/></FDT>"));
    EXPECT_EQ(manager->GetErrorMessage().rfind("ParameterManager\r\n", 0), 0u) << manager->GetErrorMessage();
}

TEST_F(DataSetExchange, AnAcceptedDocumentIsSavedAndAnnouncedWithItsEncoding) {
    const auto main = open();
    const auto manager = parameters(main);
    // Counts all notices since the frame was made, so the numbers below add up over the test: 1
    // after the first document, 2 after the first request, 4 at the end.
    const auto announced = [&] { return notices("Data set changed [HART-1]"); };
    ASSERT_TRUE(manager->SetParameters("", "", dataSetDocument({tag("PT-4")}, "PT-4")));
    EXPECT_EQ(tagOf(main), "PT-4");
    EXPECT_EQ(kernelRequests.saves, 1);
    EXPECT_EQ(announced(), 1) << "the frame's save took the changed data set";
    // Reads back what the frame's store holds and not what the manager would generate now, so it
    // shows what another opening would be given.
    const auto saved = m_frame->store().load("HART-1")->ReadProperty(plinth::PlinthDtmMain::kDataSetProperty);
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << saved.substr(0, 60);
    EXPECT_NE(saved.find("tag=\"PT-4\""), std::string::npos);

    // Saved as it is, the data set is no news unless a page asked for it to be.
    EXPECT_FALSE(manager->GetPersistentParameters().empty());
    EXPECT_EQ(announced(), 1);
    // The request holds for one announcement. The next GetPersistentParameters raises the count
    // from 1 to 2 and uses it up, and the call after that leaves it at 2.
    manager->CheckPersistant(true);
    manager->GetPersistentParameters();
    EXPECT_EQ(announced(), 2);
    manager->GetPersistentParameters();
    EXPECT_EQ(announced(), 2);

    // With the request pending, an accepted document is announced twice, from 2 to 4, where the
    // same call without it was announced once.
    manager->CheckPersistant(true);
    ASSERT_TRUE(manager->SetParameters("", "", dataSetDocument({tag("PT-5")}, "PT-5")));
    EXPECT_EQ(announced(), 4);
    EXPECT_EQ(states(main), (std::pair<int32_t, int32_t>{2, 1}));
}

// What a document declares is what its bytes are: the stored data set, declared ISO-8859-1, holds
// one byte a character (a character beyond as a reference), so any XML reader reads the texts the
// data set holds; the frame's parameter document, declared nothing, holds UTF-8. A stored data set
// written before, UTF-8 under the declaration of ISO-8859-1, keeps its texts when opened.
TEST_F(DataSetExchange, EveryDocumentsBytesAreWhatItsDeclarationSays) {
    // The text is given as UTF-8 and the stored form as ISO Latin-1 bytes. In the second case the
    // micro sign C2 B5 becomes the single byte B5, while the euro sign, code point 20AC
    // hexadecimal or 8364, has no such byte and is written as the reference &#8364;.
    struct Case {
        const char* text;
        const char* storedBytes;
    };
    const Case cases[] = {
        {"K\xC3\xBChler", "K\xFChler"},
        {"5 \xE2\x82\xAC \xC2\xB5m", "5 &#8364; \xB5m"},
    };
    // Counted up before use, so the first case writes HART-2 and reads into HART-3 and HART-4, and
    // the second uses HART-5 to HART-7. No data set is opened twice.
    int opened = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto main = open("HART-" + std::to_string(++opened));
        const auto manager = parameters(main);
        {
            // Held as a text beyond ISO Latin-1 only when no judge met it: every document still says it.
            const ParameterListManager::OriginScope unjudged(*offline(main), ValueOrigin::Read);
            offline(main)->SetValueByName("LONG_TAG", com::Variant(c.text), offline(main)->GetTypeByName("LONG_TAG"));
        }

        const std::string stored = manager->GetPersistentParameters();
        ASSERT_EQ(stored.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
        EXPECT_NE(stored.find(std::string("\"") + c.storedBytes + "\""), std::string::npos);
        // A lone byte FC or B5 is not valid UTF-8, so this fails if the text was written as UTF-8
        // after all.
        EXPECT_FALSE(com::isValidUtf8(stored)) << "no UTF-8 under the declaration";
        std::string error;
        EXPECT_NE(xml::plainTextOfBytes(stored, error).find(c.text), std::string::npos) << "any reader: " << error;

        const std::string exchanged = manager->GetParameters("", "");
        EXPECT_EQ(exchanged.rfind("<?xml version=\"1.0\"?>", 0), 0u);
        EXPECT_NE(exchanged.find(std::string("\"") + c.text + "\""), std::string::npos) << "UTF-8 as undeclared";

        // Opened again, written now or as before (UTF-8 under the same declaration, without the mark).
        const std::string before = com::Replace(xml::textOfMarked(stored), "&#8364;", "\xE2\x82\xAC");
        for (const std::string& document : {stored, before}) {
            const auto other = open("HART-" + std::to_string(++opened));
            restart(other, document);
            EXPECT_EQ(com::CStr(offline(other)->GetValueByName("LONG_TAG")), c.text);
        }
    }
}

TEST_F(DataSetExchange, TheFramesParameterDocumentIsBuiltAgainOnlyAfterAChange) {
    const auto main = open();
    const auto manager = parameters(main);
    const std::string first = manager->GetParameters("", "");
    EXPECT_NE(first.find("tag=\"-/-\""), std::string::npos) << first;
    EXPECT_EQ(first.rfind("<?xml version=\"1.0\"?>", 0), 0u) << "handed out as generated";
    // Sets the value on the variable itself, past the setters of the list. The list does not
    // notice, so getting the first document again shows that it was kept and not rebuilt.
    SetVariableValue(offline(main)->GetVariableByName("TAG"), com::Variant("unseen"));
    EXPECT_EQ(manager->GetParameters("", ""), first);
    // A change by the regular road drops the kept document. Code that writes to a variable
    // directly would leave the frame with a stale one.
    ASSERT_TRUE(manager->SetParameters("", "", dataSetDocument({tag("PT-6")}, "PT-6")));
    EXPECT_NE(manager->GetParameters("", "").find("tag=\"PT-6\""), std::string::npos);
}

// The frame's document follows the data set: every change of a value or of an origin, by any
// road (a page's or single data access's setter, a device's answers, the frame's changed
// parameters, a value no longer known), is in the next GetParameters.
TEST_F(DataSetExchange, EveryRoadThatChangesAValueOrAnOriginIsSeenByTheNextGetParameters) {
    const auto main = open();
    const auto manager = parameters(main);
    const auto list = offline(main);
    const auto damping = [](float value) {
        auto variables = std::make_shared<fdt::DtmVariableList>();
        variables->Add(CreateVariable("DAMP_VALUE", fdt::fdt_float, com::Variant(value)));
        return variables;
    };
    // The cases run in order on one data set and build on each other. The last one takes away the
    // origin DAMP_VALUE was given by the earlier ones and finds the one of MESSAGE, set by the
    // case before it, still there.
    struct Case {
        const char* road;
        std::function<void()> change;
        const char* seen;
    };
    const Case cases[] = {
        {"a setter", [&] { list->SetValueByName("DAMP_VALUE", com::Variant(2.5f), fdt::fdt_float); }, "\"2.5\""},
        {"a device's answers",
         [&] {
             // The scope lasts to the end of the lambda, so the values set in it count as read
             // from the device and not as entered by a user.
             const ParameterListManager::OriginScope read(*list, ValueOrigin::Read);
             list->SetParameterList(*damping(3.5f), false);
         },
         "\"3.5\""},
        {"the frame's changed parameters",
         [&] {
             ASSERT_TRUE(manager->SetChangedParameters(
                 "", "", dataSetDocument({CreateVariable("MESSAGE", fdt::fdt_packedAscii, com::Variant("OTHER CLIENT"))})));
         },
         "OTHER CLIENT"},
        {"an origin alone", [&] { manager->ValuesNoLongerKnown({"DAMP_VALUE"}); }, "e|10|24|MESSAGE;v|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        // Fetching the document here and again on the next line makes sure a kept one exists
        // before the change. Otherwise a road that forgets to drop it would go unnoticed.
        const std::string before = manager->GetParameters("", "");
        ASSERT_EQ(manager->GetParameters("", ""), before) << "unchanged, handed out again";
        c.change();
        const std::string after = manager->GetParameters("", "");
        EXPECT_NE(after, before);
        EXPECT_NE(after.find(c.seen), std::string::npos) << after;
    }
    EXPECT_EQ(manager->GetParameters("", "").find("|DAMP_VALUE;"), std::string::npos) << "no origin left";
}

// The frame's own edit cycle after another client's change: the document it gets holds that
// change, and handing it back keeps it, so the other client's message is not put back unsaid.
TEST_F(DataSetExchange, TheFramesEditCycleAfterAnotherClientsChangeKeepsThatChange) {
    // An earlier document is fetched before the other client's change, so a kept copy is there
    // that could be handed out by mistake. Were the frame to edit and return that copy, it would
    // overwrite the new MESSAGE with the old one.
    const auto main = open();
    const auto manager = parameters(main);
    ASSERT_TRUE(manager->SetParameters("", "", dataSetDocument({tag("PT-9")}, "PT-9")));
    const std::string before = manager->GetParameters("", "");
    ASSERT_TRUE(manager->SetChangedParameters(
        "", "", dataSetDocument({CreateVariable("MESSAGE", fdt::fdt_packedAscii, com::Variant("OTHER CLIENT"))})));
    const std::string edited = manager->GetParameters("", "");
    EXPECT_NE(edited, before);
    EXPECT_NE(edited.find("OTHER CLIENT"), std::string::npos) << edited;
    ASSERT_TRUE(manager->SetParameters("", "", edited)) << manager->GetErrorMessage();
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("MESSAGE")), "OTHER CLIENT");
    // The round trip also keeps the origin: the message still counts as entered.
    EXPECT_EQ(offline(main)->OriginOf("MESSAGE").kind, ValueOrigin::Entered);
}

// A frame reads and writes a thousand data sets: its document is written from the variables as
// they stand and its check reads them, so neither makes a variable of the data set.
TEST_F(DataSetExchange, TheFramesDocumentsMakeNoVariableTheyLeaveAlone) {
    // The first data set of the type writes the default document that the next ones share.
    open("HART-1");
    const auto main = open("HART-2");
    const auto manager = parameters(main);
    // The shapes list the data set's variables with a null pointer for those not made yet, so
    // counting the others tells how many exist without making any.
    const auto madeCount = [&] {
        size_t made = 0;
        for (const auto& [variable, position] : offline(main)->NonInternalShapes().variables)
            made += variable != nullptr;
        return made;
    };
    // Accepting a document saves the data set, and the save makes the persistent variables. The
    // count is taken after it, so that this cost is not put down to the calls measured below.
    ASSERT_TRUE(manager->SetParameters("", "", dataSetDocument({tag("PT-7")}, "PT-7")));
    const size_t made = madeCount();
    const auto shapes = offline(main)->NonInternalShapes();
    ASSERT_NE(shapes.definition, nullptr);
    // Guards the test itself: if most variables existed already, an unchanged count would prove
    // little.
    ASSERT_LT(made, shapes.variables.size() / 2) << "the save makes the persistent ones";

    const std::string written = manager->GetParameters("", "");
    EXPECT_NE(written.find("tag=\"PT-7\""), std::string::npos) << written;
    EXPECT_EQ(madeCount(), made) << "writing the document";
    ASSERT_TRUE(manager->SetParameters("", "", written)) << manager->GetErrorMessage();
    // The document names every variable of the data set that holds a value; each is checked, and
    // only what the document stores is made.
    EXPECT_EQ(madeCount(), made) << "checking every variable";

    // Written again from the whole data set, made, the document is the same.
    const auto whole = offline(main)->variables();
    ASSERT_TRUE(manager->SetParameters("", "", written));
    EXPECT_EQ(unversioned(manager->GetParameters("", "")), unversioned(written));
}

TEST_F(DataSetExchange, AnotherClientsChangesReachTheDataSetWithTheirTag) {
    const auto otherFrame = frameOf(4);
    const auto other = open(otherFrame, "HART-1");
    const auto main = open();
    offline(other)->SetValueByName("DESCRIPTOR", com::Variant("pump 7"), fdt::fdt_packedAscii);
    offline(other)->SetValueByName("TAG", com::Variant("P-7"), fdt::fdt_packedAscii);
    // Entering the values is not all that is tested here: the save of the other frame follows, and
    // both the tag and the descriptor must have arrived in the data set this frame has open.
    otherFrame->SaveDtm("HART-1");
    EXPECT_EQ(tagOf(main), "P-7");
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("DESCRIPTOR")), "pump 7");
    EXPECT_EQ(states(main).first, 2);

    const auto manager = parameters(main);
    struct Case {
        const char* name;
        std::string document;
        bool result;
        const char* tag;
    };
    // The expected tags run on from one case to the next: P-7 from above, then P-8 from the
    // attribute alone, then P-9 because the variable beats the attribute's P-10. The refused
    // documents that follow leave P-9 in place, P-11 included.
    const Case cases[] = {
        {"a tag without its variable", dataSetDocument({}, "P-8"), true, "P-8"},
        {"the variable wins over the tag", dataSetDocument({tag("P-9")}, "P-10"), true, "P-9"},
        {"no variables", "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\"><DataSet/></FDT>", false, "P-9"},
        {"not a data set", "<FDT", false, "P-9"},
        // Judged as any document: refused whole, its tag with it.
        {"a damping of NaN", dataSetDocument({CreateVariable("DAMP_VALUE", fdt::fdt_float, com::Variant(std::nan("")))}, "P-11"),
         false, "P-9"},
        {"a code no byte carries",
         dataSetDocument({CreateVariable("PV_RANGE_UNITS_CODE", fdt::fdt_byte, com::Variant(-4e9))}, "P-11"), false,
         "P-9"},
    };
    const std::string damping = com::CStr(offline(main)->GetValueByName("DAMP_VALUE"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to another state before every case, so that finding 2 afterwards is the work of
        // SetChangedParameters and not left over. It holds for refused documents as well as for
        // accepted ones.
        manager->DataSetState(4);
        EXPECT_EQ(manager->SetChangedParameters("", "", c.document), c.result);
        // Compared as text with the value read before the loop. No case may move the damping, not
        // even the one that carries a NaN for it.
        EXPECT_EQ(com::CStr(offline(main)->GetValueByName("DAMP_VALUE")), damping);
        if (c.document == "<FDT") {
            EXPECT_EQ(manager->GetErrorMessage().rfind("ParameterManager\r\n", 0), 0u);
        }
        EXPECT_EQ(tagOf(main), c.tag);
        EXPECT_EQ(states(main).first, 2);
    }
}

// Every road a client's data set takes a value by (a document, a page's entry, a device's answer
// to a write, a value entered and then written) reaches the other client of the project at once,
// from the data set itself, with no save asked for; what it replaces there is named, and the other
// client does not tell it back.
TEST_F(DataSetExchange, EveryValueTheDataSetTakesReachesTheOtherClientNamingWhatItReplaces) {
    const auto otherFrame = frameOf(4);
    const auto other = open(otherFrame, "HART-1");
    const auto main = open();
    const auto message = [](const std::string& text) {
        return CreateVariable("MESSAGE", fdt::fdt_packedAscii, com::Variant(text));
    };
    struct Case {
        const char* road;
        std::function<void(const std::string&)> change;
    };
    // Three roads into the other client's data set. Only the first goes through its manager; the
    // other two act on the offline list, so telling the other clients cannot depend on the
    // manager's document handling.
    const Case cases[] = {
        {"a document", [&](const std::string& text) { ASSERT_TRUE(parameters(other)->SetParameters("", "", dataSetDocument({message(text)}))); }},
        {"a page's entry", [&](const std::string& text) { offline(other)->SetValueByName("MESSAGE", com::Variant(text), fdt::fdt_packedAscii); }},
        {"a device's answer to a write",
         [&](const std::string& text) {
             const ParameterListManager::OriginScope read(*offline(other), ValueOrigin::Read);
             fdt::DtmVariableList answered;
             answered.Add(message(text));
             offline(other)->SetParameterList(answered, false);
         }},
    };
    // Counts the lines that name MESSAGE as the first replaced value. They appear at the client
    // whose value was lost, so this frame's notices are searched and not the other's.
    const auto replacedNotices = [&] {
        return static_cast<int>(std::count_if(m_frame->notices().begin(), m_frame->notices().end(), [](const auto& line) {
            return line.find("Another client of the project changed the data set; its change replaced these values: "
                             "MESSAGE: ") != std::string::npos;
        }));
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        const std::string text = "TYPED BY B " + std::to_string(++index);
        // Gives this client a value of its own to lose in every round. The counters are read after
        // it, because this entry is itself a change that is told to the other client.
        ASSERT_TRUE(offline(main)->SetValueByName("MESSAGE", com::Variant("ENTERED BY A"), fdt::fdt_packedAscii).empty());
        const int toldBack = notices("Data set changed [HART-1]");
        // Counted in the other frame's notices directly, while the count above covers this frame.
        // One change there must add one line there and none here, or the two clients would go on
        // telling each other the same change.
        const auto told = [&] {
            return std::count(otherFrame->notices().begin(), otherFrame->notices().end(), "Data set changed [HART-1]");
        };
        const auto toldByOther = told();
        const int replaced = replacedNotices();
        const auto saves = kernelRequests.saves;
        c.change(text);
        EXPECT_EQ(com::CStr(offline(main)->GetValueByName("MESSAGE")), text);
        EXPECT_EQ(replacedNotices(), replaced + 1) << m_frameOutput.str();
        EXPECT_EQ(told(), toldByOther + 1);
        EXPECT_EQ(notices("Data set changed [HART-1]"), toldBack) << "B's change is not told back";
        // The document is left out because accepting one saves the data set anyway. For the other
        // two roads the count must stand still.
        if (std::string(c.road) != "a document") {
            EXPECT_EQ(kernelRequests.saves, saves) << "told without a save";
        }
    }
    EXPECT_TRUE(m_frame->CloseDtm("HART-1", false));
    EXPECT_TRUE(otherFrame->CloseDtm("HART-1", false));
}

TEST_F(DataSetExchange, ComparisonVisitsEveryVariable) {
    const auto main = open();
    const auto manager = parameters(main);
    struct Case {
        const char* name;
        std::string document;
        bool equal;
    };
    // The order within the documents matters. In both the differing and the unknown case a
    // matching variable comes last, so a comparison that kept just the last result would wrongly
    // say equal. Variables the document does not name are not held against it, so an empty list is
    // equal, while a missing variables element is not.
    const Case cases[] = {
        {"no variables", dataSetDocument({}), true},
        {"equal", dataSetDocument({tag("-/-"), CreateVariable("POLL_ADDR", fdt::fdt_byte, com::Variant(0))}), true},
        {"another value", dataSetDocument({tag("PT-1"), CreateVariable("POLL_ADDR", fdt::fdt_byte, com::Variant(0))}),
         false},
        {"unknown variable", dataSetDocument({CreateVariable("NOT_THERE", fdt::fdt_byte, com::Variant(0)), tag("-/-")}),
         false},
        {"no variables element", "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\"><DataSet/></FDT>", false},
        {"not a data set", "<FDT", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->Compare(c.document), c.equal) << c.name;
}

TEST_F(DataSetExchange, ConfigurationDataChangesOnlyWhatDiffersAndThenAsksForASave) {
    const auto main = open();
    const auto manager = parameters(main);
    // Checks names and types but not values: PT-1 passes although the data set holds "-/-". A text
    // that cannot be read gives false and no exception.
    EXPECT_TRUE(manager->VariablesOK(variablesDocument({tag("PT-1")})));
    EXPECT_FALSE(manager->VariablesOK(variablesDocument({tag("PT-1", fdt::fdt_ascii)})));
    EXPECT_FALSE(manager->VariablesOK(variablesDocument({CreateVariable("NOT_THERE", fdt::fdt_byte)})));
    EXPECT_FALSE(manager->VariablesOK("<Variables"));

    std::vector<std::string> changed;
    // The handler collects each announced document. It shows that a value equal to the present one
    // and an unreadable text are both passed over without an announcement or a save.
    const auto connection = manager->ParameterChanged.connect([&](std::string& document) { changed.push_back(document); });
    manager->ApplyConfigData(variablesDocument({tag("-/-")}));
    manager->ApplyConfigData("<Variables");
    EXPECT_EQ(kernelRequests.saves, 0);
    EXPECT_TRUE(changed.empty());

    // Of the two variables only TAG differs, since POLL_ADDR is 0 already. One save and one
    // announcement follow for the document as a whole.
    manager->ApplyConfigData(variablesDocument({tag("PT-1"), CreateVariable("POLL_ADDR", fdt::fdt_byte, com::Variant(0))}));
    EXPECT_EQ(tagOf(main), "PT-1");
    EXPECT_EQ(kernelRequests.saves, 1);
    EXPECT_EQ(changed.size(), 1u);

    // An unknown variable throws here, unlike the unreadable text above, so a caller has to ask
    // VariablesOK first or be ready for the error.
    EXPECT_THROW(manager->ApplyConfigData(variablesDocument({CreateVariable("NOT_THERE", fdt::fdt_byte)})), com::Error);
}

TEST_F(DataSetExchange, TheAuditTrailSkipsTheKeyValueAndKeepsTheOtherChanges) {
    m_entries.entries("<CommonEntries Key=\"AuditTrail\" Value=\"1\"/>\r\n");
    const auto main = open();
    auto& list = *offline(main);
    // Starts from an empty collection, so the audit holds the two changes below and nothing from
    // opening the data set.
    list.AuditTrailEntries(std::make_shared<ParameterListManager::AuditTrailEntryCollection>());
    // The key value is changed first on purpose: leaving it out must not end the walk over the
    // entries, and TAG after it still has to be audited.
    list.SetValueByName("KEY_VAL", com::Variant("4711"), fdt::fdt_ascii);
    list.SetValueByName("TAG", com::Variant("PT-7"), fdt::fdt_packedAscii);
    m_frame->SaveDtm("HART-1");

    ASSERT_EQ(m_frame->auditTrail().size(), 1u);
    const std::string& document = m_frame->auditTrail().front();
    EXPECT_NE(document.find("name=\"TAG\""), std::string::npos) << document;
    EXPECT_NE(document.find("actionText=\"Offline Parameterize\""), std::string::npos) << document;
    EXPECT_EQ(document.find("KEY_VAL"), std::string::npos) << document;
    // The save empties the collection once its document is written, which is why the second save
    // adds no further one.
    EXPECT_EQ(list.AuditTrailEntries()->Count(), 0);
    m_frame->SaveDtm("HART-1");
    EXPECT_EQ(m_frame->auditTrail().size(), 1u) << "nothing changed since";
}

// The values a new DTM starts with are its own placeholders, no change anybody made: its first
// save audits nothing, and a change made afterwards is audited alone.
TEST_F(DataSetExchange, ANewDtmsFirstSaveAuditsNoChangeAndALaterChangeAlone) {
    m_entries.entries("<CommonEntries Key=\"AuditTrail\" Value=\"1\"/>\r\n");
    const auto main = open();
    m_frame->SaveDtm("HART-1");
    // Compared with an empty list rather than by size, so a failure prints the document that
    // should not be there.
    EXPECT_EQ(m_frame->auditTrail(), std::vector<std::string>{});
    offline(main)->SetValueByName("TAG", com::Variant("PT-8"), fdt::fdt_packedAscii);
    m_frame->SaveDtm("HART-1");
    ASSERT_EQ(m_frame->auditTrail().size(), 1u);
    const std::string& document = m_frame->auditTrail().front();
    EXPECT_NE(document.find("name=\"TAG\""), std::string::npos) << document;
    // Stands for the values set on creation: they must not turn up later together with the first
    // real change.
    EXPECT_EQ(document.find("XFER_FNCT_CODE"), std::string::npos) << document;
}

TEST_F(DataSetExchange, PagesReportThroughTheKernel) {
    const auto main = open();
    const auto manager = parameters(main);
    manager->SendOnErrorMessage("The value is out of range");
    EXPECT_EQ(notices("Error [HART-1]: The value is out of range"), 1);
    manager->SetOnlineState(1);
    EXPECT_EQ(notices("Online state [HART-1]: 1"), 1);
    EXPECT_EQ(manager->GetParameterValue("TAG").text(), "-/-");
    EXPECT_EQ(manager->GetParameterType("TAG"), fdt::fdt_packedAscii);

    // The manager keeps the DTM object it was given first. Setting another one is ignored without
    // an error, so its pages stay tied to the data set they were opened for.
    manager->MainDtm(Main::Create());
    EXPECT_EQ(manager->MainDtm(), main) << "the first DTM object stays";
}

} // namespace
} // namespace PandevDtm::test
