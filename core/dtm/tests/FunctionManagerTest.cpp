// The function catalogue of DTMs the stand-in frame opens: its lists by user level, state, HART
// revision, document link and designed screens; the requests without a page; the page map; the
// user information; the project and instance folders.
#include "core/dtm/FunctionManager.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Registration.h"
#include "core/dtm/tests/DtmTestEnvironment.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"

#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Variant.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/FunctionDocument.h"
#include "fdt/UserInformation.h"
#include "frame/host/FdtFrame.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "support/TestContainer.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include "os/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

namespace fs = std::filesystem;
using Ids = std::vector<int32_t>;

// What the parameter manager's download and upload answer, and what reached them.
struct Sequences {
    // The answer of both transfers; false stands for a request the parameter manager refuses.
    bool accept = true;
    // Read by Download alone, and before accept: a failing download raises instead of answering.
    bool fail = false;
    // Filled before the answer is chosen, so refused and failed transfers are listed too. A
    // request missing here was stopped by the catalogue itself.
    std::vector<std::string> calls;
};
// Global because the class registry creates the parameter manager deep inside the opened DTM,
// where a test could not hand it settings. SetUp puts it back to its defaults, otherwise one
// test's refusals and calls would leak into the next.
Sequences sequences;

// Replaces only the two transfers. Device type, variables and HART revision still come from the
// real ParameterManager, so the lists under test are built from genuine data.
struct SequenceParameterManager : ParameterManager {
    bool Download(const std::string& path, const std::string& invokeId) override {
        sequences.calls.push_back("Download " + path + " " + invokeId);
        // The error is raised after the call is noted, which is why "Download FDT D4" appears
        // among the calls although it failed.
        if (sequences.fail)
            com::raise(com::err::ObjectNotSet, "ParameterManager", "No communication object");
        return sequences.accept;
    }
    bool Upload(const std::string& path, const std::string& invokeId) override {
        sequences.calls.push_back("Upload " + path + " " + invokeId);
        return sequences.accept;
    }
};

// A parent channel that takes every request: the DTM only needs to be online.
using IdleChannel = plinth::testing::NullChannel;

// The stand-in frame with a project folder of the test's choosing, counting the questions.
struct ScriptedFrame : frame::FdtFrame {
    using FdtFrame::FdtFrame;
    // Counts the question whichever folder it answers with. An empty projectPath leaves the answer
    // to the base frame, which was given the fixture's project folder.
    std::string GetProjectRelatedPath(const std::string& systemTag) override {
        ++projectPathQuestions;
        return projectPath.empty() ? FdtFrame::GetProjectRelatedPath(systemTag) : projectPath;
    }
    std::string projectPath;
    int projectPathQuestions = 0;
};

// The entries of a function document.
struct Summary {
    std::string name, label, descriptor;
    Ids functions, standard, editors;
    std::vector<std::string> documents;
    std::shared_ptr<fdt::FunctionGroup> root;
};

// Reads a function document back through the converter and flattens it into id lists that a test
// can compare in one step. Text that does not convert marks the test as failed and leaves root
// null and the lists empty, so a test that goes on to single entries needs a root first.
Summary summarise(const std::string& text) {
    std::shared_ptr<fdt::FunctionDocument> document;
    fdt::FunctionsConverter converter;
    EXPECT_TRUE(converter.Read(text, document)) << converter.errorString() << "\n" << text;
    Summary summary;
    if (!document)
        return summary;
    // Shared with the summary, so single entries can still be looked at after the local document
    // is gone.
    summary.root = document->RootGroup();
    const auto& root = *summary.root;
    summary.name = root.name();
    summary.label = root.label();
    summary.descriptor = root.descriptor();
    for (const auto& entry : *root.Functions())
        summary.functions.push_back(entry->functionId());
    for (const auto& entry : *root.StandardFunctions())
        summary.standard.push_back(entry->functionId());
    // The groups' own functions are joined into one list in document order; which group an entry
    // came from is lost, and groups nested deeper are not visited.
    for (const auto& group : *root.FunctionGroups())
        for (const auto& entry : *group->Functions())
            summary.editors.push_back(entry->functionId());
    for (const auto& document : *root.Documents())
        summary.documents.push_back(document->path());
    return summary;
}

// A DTM installed in a temporary folder: resource texts "T<number>" (1903 with its "%1 "), the
// shipped schemas, and a project folder for the stand-in frame.
class FunctionCatalogue : public ::testing::Test {
protected:
    FunctionCatalogue() {
        // Must be read before setProgramFolder below: until then the program folder is the real
        // one with the shipped schemas next to it, afterwards it is the temporary bin folder.
        const fs::path shipped = os::nativePath(os::programFolder() + "\\..\\XML");
        for (const auto& entry : fs::directory_iterator(shipped)) {
            if (entry.path().extension() == ".xml")
                root().write(fs::path("XML") / entry.path().filename(), test::readText(entry.path()));
        }
        // The language id 9 comes back in the tests as the language part of the screen description
        // file names; a file named for another language would not match these resources.
        std::string texts = "<Resources languageId=\"9\">";
        // Each text repeats its own number, so an expected "T1015" shows directly which resource
        // number the code asked for.
        for (long number = 1001; number <= 1075; ++number)
            texts += "<Text id=\"" + std::to_string(number) + "\">T" + std::to_string(number) + "</Text>";
        for (long number : {1700L, 1702L, 1703L, 1704L, 1822L, 1823L, 1824L, 1825L})
            texts += "<Text id=\"" + std::to_string(number) + "\">T" + std::to_string(number) + "</Text>";
        texts += "<Text id=\"1903\">T1903 %1 end</Text></Resources>";
        root().write("bin/PandevResources/9.xml", texts);
        // From here on the temporary bin folder counts as the component's folder. The schemas
        // copied above lie in XML beside it, the same layout as the shipped one.
        testenv::setProgramFolder(root().path() / "bin");
        fs::create_directories(project());
    }

    void SetUp() override {
        sequences = Sequences{};
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        registerClasses(registry);
        registry.add(ParameterManager::ProgId, ParameterManager::ClassId,
                     [] { return std::make_shared<SequenceParameterManager>(); });
    }

    static const test::TempFolder& root() { return testenv::folder(); }
    static fs::path project() { return root().path() / "project"; }
    static std::string componentFolder() { return (root().path() / "bin").string(); }

    // A frame of a user of that FDT user level.
    std::shared_ptr<ScriptedFrame> frameOf(long fdtUserLevel) {
        // The two flags at the end are administrator and OEM service, both off. The output stream
        // is a member of the fixture, so it outlives the frames, which are locals of the test
        // bodies.
        return std::make_shared<ScriptedFrame>(
            project(), frame::UserInformation{fdtUserLevel, "Ann", "Plant", false, false}, m_frameOutput);
    }
    // A DTM the frame opened under the tag (state 5), online (state 6) when asked.
    std::shared_ptr<Main> open(const std::shared_ptr<ScriptedFrame>& frame, const std::string& tag,
                               bool online = false) {
        // The frame creates the DTM by its ProgId, that is through the class registry, so the
        // classes registered in SetUp are the ones in use.
        auto main = std::dynamic_pointer_cast<Main>(frame->OpenDtm(Main::ProgId, tag));
        if (online) {
            // Setting the parent channel is what takes the DTM from state 5 to state 6; the
            // channel itself does no communication.
            EXPECT_TRUE(frame->SetCommunication(tag, std::make_shared<IdleChannel>()));
        }
        EXPECT_EQ(main->DtmKernel()->State(), online ? 6 : 5);
        return main;
    }
    // The kernel hands out the general interface; the cast reaches the members of this DTM's own
    // class. It gives null if the kernel holds another class.
    static std::shared_ptr<FunctionManager> functions(const std::shared_ptr<Main>& main) {
        return std::dynamic_pointer_cast<FunctionManager>(main->DtmKernel()->FunctionManager());
    }
    static std::shared_ptr<ParameterManager> parameters(const std::shared_ptr<Main>& main) {
        return std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->ParameterManager());
    }
    // Writes the variable the catalogue reads while it builds its lists. A list built earlier is
    // kept, so the link has to be set before the first GetFunctions or be followed by
    // ResetFunctions.
    static void linkDocument(const std::shared_ptr<Main>& main, const std::string& path) {
        parameters(main)->ParameterListManager()->SetValueByName("ZEB_DOCUMENT_LINK", com::Variant(path),
                                                                 fdt::fdt_ascii);
    }
    // How often the trace line went to the debugger.
    static long traces(const std::string& line) {
        // Compares whole lines, including the prefix and tab. The total covers what the debugger
        // has collected so far, so tests that care about one step take the count before it and
        // compare the difference.
        const auto& lines = testenv::debugger().lines();
        return std::count(lines.begin(), lines.end(), "QZ: \t" + line);
    }
    static long count(const frame::FdtFrame& frame, const std::string& notice) {
        os::MessageLoop::current().doEvents(); // the frame hears of ends from the loop
        return std::count(frame.notices().begin(), frame.notices().end(), notice);
    }
    // Searches for a part of a notice and, unlike count, does not run the message loop first. To
    // show that a late notice is absent, a call of count has to come before it.
    static bool noticed(const frame::FdtFrame& frame, const std::string& part) {
        return std::any_of(frame.notices().begin(), frame.notices().end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    std::ostringstream m_frameOutput;
};

// Opens a new DTM for each row, sets the HART revision and the document link, and only then asks
// for the first list. The empty operation phase leaves the choice between offline and online list
// to the state.
TEST_F(FunctionCatalogue, ListsFollowTheUserLevelTheStateTheRevisionAndTheDocumentLink) {
    struct Case {
        long fdtUserLevel;
        bool online;
        int16_t universalRevision, deviceProfile;
        bool link;
        Ids functions, standard, editors;
    };
    // Rows are compared in order, and an id 0 stands for a separator or for the entry a document
    // link adds. Online with HART 7, the rows hold 307, and profile 129 adds 1001: 7/100 gives {0,
    // 101, 150, 307, 110}. Offline, 7/129 gives neither. The editors 120 to 122 need level 4 and
    // the offline list. Level 1 lacks 150 offline and 106 online.
    const Case cases[] = {
        {4, true, 7, 129, true, {0, 101, 150, 307, 1001, 107, 110, 0, 0, 112}, {106, 105, 103, 104}, {}},
        {1, false, 5, 0, true, {0, 101, 110, 0}, {102}, {}},
        {2, false, 5, 0, false, {0, 101, 150, 110}, {102}, {}},
        {3, false, 7, 129, false, {0, 101, 150, 110}, {102}, {}},
        {4, false, 7, 129, true, {0, 101, 150, 110, 0, 112, 0}, {102}, {120, 121, 122}},
        {1, true, 7, 100, false, {0, 101, 150, 307, 110}, {105, 103, 104}, {}},
        {3, true, 6, 0, true, {0, 101, 150, 110, 0}, {106, 105, 103, 104}, {}},
        {2, true, 5, 0, false, {0, 101, 150, 110}, {106, 105, 103, 104}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("FDT user level " + std::to_string(c.fdtUserLevel) + (c.online ? " online" : " offline") +
                     " HART " + std::to_string(c.universalRevision) + "/" + std::to_string(c.deviceProfile));
        auto frame = frameOf(c.fdtUserLevel);
        auto main = open(frame, "TAG", c.online);
        // Changes the version object the DTM itself uses. This has to happen before GetFunctions,
        // because the lists are built from it once and then kept.
        parameters(main)->ParameterListManager()->GetInstanceofHARTVersion()->SetHARTVersion(c.universalRevision,
                                                                                             c.deviceProfile);
        linkDocument(main, c.link ? "C:\\doc.pdf" : "");
        const Summary list = summarise(functions(main)->GetFunctions(""));
        EXPECT_EQ(list.functions, c.functions);
        EXPECT_EQ(list.standard, c.standard);
        EXPECT_EQ(list.editors, c.editors);
        // Besides its entry among the functions, the link gives one document with the same path;
        // an empty link gives no document at all.
        EXPECT_EQ(list.documents, c.link ? std::vector<std::string>{"C:\\doc.pdf"} : std::vector<std::string>{});
    }
}

// Works on the richest list of the table above: level 4, online, HART 7/129, with a document link.
// The positions used below follow from that row.
TEST_F(FunctionCatalogue, EntriesCarryTheirResourceTextsAndFlags) {
    auto frame = frameOf(4);
    auto main = open(frame, "TAG", true);
    parameters(main)->ParameterListManager()->GetInstanceofHARTVersion()->SetHARTVersion(7, 129);
    linkDocument(main, "C:\\doc.pdf");
    auto catalogue = functions(main);
    const Summary list = summarise(catalogue->GetFunctions(""));
    ASSERT_NE(list.root, nullptr);
    EXPECT_EQ(list.name + "/" + list.label + "/" + list.descriptor, "T1052/T1053/T1054");
    EXPECT_EQ(list.root->Attributes(), nullptr);

    // Item counts from 1. The functions begin 0, 101, 150, so items 1, 2 and 3 are the separator,
    // the identification and the parameterization.
    const auto& separator = *list.root->Functions()->Item(1);
    // A separator carries "-/-" as name, label and descriptor; the expected text is these three
    // run together.
    EXPECT_EQ(separator.name() + separator.label() + separator.descriptor(), "-/--/--/-");
    EXPECT_TRUE(separator.Attributes()->separator());
    const auto& identification = *list.root->Functions()->Item(2);
    EXPECT_EQ(identification.name() + "/" + identification.label() + "/" + identification.descriptor(),
              "T1015/T1014/T1013");
    EXPECT_TRUE(identification.userInterface());
    EXPECT_FALSE(identification.modal());
    EXPECT_TRUE(identification.exclusive());
    EXPECT_TRUE(identification.Attributes()->enabled());
    EXPECT_FALSE(identification.Attributes()->separator());
    const auto& parameterize = *list.root->Functions()->Item(3);
    EXPECT_EQ(parameterize.name(), "T1047");
    // Entry 150 has no page of its own: it is modal and without user interface, and the catalogue
    // answers it by opening another page.
    EXPECT_FALSE(parameterize.userInterface());
    EXPECT_TRUE(parameterize.modal());

    // The online standard functions of level 4 begin 106, 105, so the second item is 105.
    const auto& online = *list.root->StandardFunctions()->Item(2);
    EXPECT_EQ(online.functionId(), 105);
    EXPECT_EQ(online.ApplicationId()->id(), 12);
    EXPECT_EQ(online.name() + "/" + online.label(), "T1017/T1016");
    const auto& document = *list.root->Documents()->Item(1);
    EXPECT_EQ(document.name() + "/" + document.label(), "T1049/T1048");
    EXPECT_EQ(document.Viewers()->Count(), 1);
    EXPECT_EQ(document.Viewers()->Item(1), "IEXPLORE.EXE");

    // The online list was handed out last, so the request opens page 105 at the frame. Its end is
    // reported under the same invoke id, "I1".
    EXPECT_TRUE(catalogue->InvokeFunctionRequest("I1", FunctionManager::kParameterize));
    EXPECT_TRUE(noticed(*frame, "Open function [TAG]: <?xml"));
    EXPECT_TRUE(noticed(*frame, "<FunctionCall functionId=\"105\"/>"));
    EXPECT_EQ(count(*frame, "Function finished I1: True"), 1);
}

// Phase 2 asks for the offline list, phases 3 and 4 for the online one, whatever the state is.
// With phase 1, no phase or a text that does not parse, the state decides.
TEST_F(FunctionCatalogue, TheOperationPhaseChoosesTheListBeforeTheState) {
    // This phase document names its schema and the next ones do not; the catalogue reads both
    // forms.
    const std::string phase2 =
        "<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\"><OperationPhase operationPhase=\"2\"/></FDT>";
    const std::string phase3 = "<FDT><OperationPhase operationPhase=\"3\"/></FDT>";
    const std::string phase4 = "<FDT><OperationPhase operationPhase=\"4\"/></FDT>";
    const std::string phase1 = "<FDT><OperationPhase operationPhase=\"1\"/></FDT>";
    struct Case {
        std::string phase;
        bool online;
        long standardFirst; // 102 for the offline list, 106 for the online one
    };
    // The pairs with opposite state and phase carry the proof: phase 2 while online still begins
    // with 102, phase 3 while offline with 106. The broken text "<FDT" while online gives 106,
    // just as the empty one does.
    const Case cases[] = {
        {"", false, 102},     {"", true, 106},      {"<FDT", true, 106}, {phase2, true, 102},
        {phase3, false, 106}, {phase4, false, 106}, {phase1, true, 106}, {phase1, false, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase + (c.online ? " online" : " offline"));
        // Level 4 matters for the single value compared: its online standard functions begin with
        // 106, whereas those of level 1 begin with 105.
        auto frame = frameOf(4);
        const Summary list = summarise(functions(open(frame, "TAG", c.online))->GetFunctions(c.phase));
        ASSERT_FALSE(list.standard.empty());
        EXPECT_EQ(list.standard.front(), c.standardFirst);
    }

    // Initialized while the environment is all the DTM has: the state gives the empty list,
    // the operation phase the offline one.
    auto frame = frameOf(4);
    // Created directly, without the frame's OpenDtm, to stop between two start steps: Environment
    // and Config are done, but no data set has been created or loaded.
    auto main = Main::Create();
    ASSERT_TRUE(main->Environment("EARLY", frame));
    main->Config(frame->user().document());
    ASSERT_TRUE(functions(main)->initialized());
    // The function manager is already initialized here, so the empty list comes from the early
    // state and not from a missing start.
    const Summary empty = summarise(main->GetFunctions(""));
    EXPECT_EQ(empty.name + empty.label + empty.descriptor, "");
    EXPECT_TRUE(empty.functions.empty() && empty.standard.empty() && empty.documents.empty());
    EXPECT_EQ(summarise(main->GetFunctions(phase2)).standard, Ids{102});
}

// Uses a bare FunctionManager that no kernel has set up, so there is neither a DTM nor a frame
// behind it. Its calls must still return normally and give a readable, empty document.
TEST_F(FunctionCatalogue, BeforeItsStartTheCatalogueHandsOutOnlyTheEmptyList) {
    FunctionManager catalogue;
    const Summary empty = summarise(catalogue.GetFunctions(""));
    EXPECT_EQ(empty.name + empty.label + empty.descriptor, "");
    EXPECT_TRUE(empty.functions.empty());
    // Nothing is checked after this call; the test relies on it returning without an error
    // although there is nobody to tell.
    catalogue.StateChanged();

    // Without a DTM object the start fails, and the catalogue stays where it was.
    catalogue.InitFunctions("TAG", frame::UserInformation{4, "Ann", "Plant", false, false}.document(), nullptr,
                            std::make_shared<xml::SchemaCache>());
    EXPECT_FALSE(catalogue.initialized());
    // The document passed in names level 4 and the user Ann. Observer and an empty name therefore
    // show that the failed start took over nothing from it.
    EXPECT_EQ(catalogue.userLevel(), FunctionManagerUserLevel::observer);
    EXPECT_EQ(catalogue.UserName(), "");
    // Phase 2 gives the offline list as soon as the catalogue is initialized, as the test before
    // shows; without a start even this request yields the empty list.
    EXPECT_TRUE(
        summarise(catalogue.GetFunctions("<FDT><OperationPhase operationPhase=\"2\"/></FDT>")).functions.empty());
}

// A notice asks the frame to fetch the functions again, so it is due only when the state calls for
// another list than the one the frame has or was told of. The test counts the notices around each
// step.
TEST_F(FunctionCatalogue, StateChangesReportFunctionsChangedOnlyWhenAnotherListIsDue) {
    auto frame = frameOf(4);
    auto main = open(frame, "TAG");
    auto catalogue = functions(main);
    const std::string changed = "Functions changed [TAG]";
    // Opening reports changes of its own, and how many is left open; the later steps are measured
    // against this number.
    const long opened = count(*frame, changed);
    EXPECT_GE(opened, 1);

    catalogue->StateChanged(); // still state 5, and the offline list is due already
    EXPECT_EQ(count(*frame, changed), opened);
    ASSERT_TRUE(frame->SetCommunication("TAG", std::make_shared<IdleChannel>()));
    // Going online makes the online list due in place of the offline one, which gives exactly one
    // notice.
    EXPECT_EQ(count(*frame, changed), opened + 1);
    catalogue->GetFunctions("");
    catalogue->StateChanged();
    // The frame has fetched the online list and the state is unchanged, so a further StateChanged
    // stays silent.
    EXPECT_EQ(count(*frame, changed), opened + 1);

    // The frame took the offline list while online: the online list is due again.
    catalogue->GetFunctions("<FDT><OperationPhase operationPhase=\"2\"/></FDT>");
    catalogue->StateChanged();
    EXPECT_EQ(count(*frame, changed), opened + 2);
}

// The request 150 has no fixed page. It opens 102 when the offline list was handed out last and
// 105 otherwise, so the page fits the list the user is looking at.
TEST_F(FunctionCatalogue, FunctionParameterizeOpensThePageOfTheListHandedOutLast) {
    auto frame = frameOf(2);
    auto main = open(frame, "TAG", true);
    auto catalogue = functions(main);
    // Matches the function call in the document the frame is asked to open, which is how the
    // chosen page becomes visible to the test.
    const std::string configuration = "<FunctionCall functionId=\"102\"/>";
    const std::string online = "<FunctionCall functionId=\"105\"/>";

    // Nothing handed out since the start (the empty list counts): online parameterization.
    ASSERT_TRUE(catalogue->InvokeFunctionRequest("P1", FunctionManager::kParameterize));
    EXPECT_TRUE(noticed(*frame, online));
    catalogue->GetFunctions("<FDT><OperationPhase operationPhase=\"2\"/></FDT>");
    // Sent through the DTM as a function call document, the way a frame does it; the calls on the
    // catalogue pass the number directly.
    ASSERT_TRUE(main->InvokeFunctionRequest("P2", "<FDT><FunctionCall functionId=\"150\"/></FDT>"));
    // The DTM is still online here. Page 102 follows from the phase 2 list fetched just before,
    // not from the state.
    EXPECT_TRUE(noticed(*frame, configuration));
    EXPECT_EQ(count(*frame, "Function finished P2: True"), 1);

    // 101 is a page and 0 a separator; neither is a request the catalogue carries out, so both are
    // refused.
    EXPECT_FALSE(catalogue->InvokeFunctionRequest("X", 101));
    EXPECT_FALSE(catalogue->InvokeFunctionRequest("X", 0));
}

// One transfer can be pending at a time. The catalogue keeps its invoke id until
// InvokeFunctionRequestFinished, which is given only the result and so depends on that kept id to
// tell the frame which request has ended.
TEST_F(FunctionCatalogue, DownloadsAndUploadsStayPendingUntilTheParameterManagerReportsTheirEnd) {
    auto frame = frameOf(4);
    auto main = open(frame, "TAG", true);
    auto catalogue = functions(main);

    EXPECT_TRUE(catalogue->InvokeFunctionRequest("D1", FunctionManager::kDownload));
    // Refused because D1 is pending; an upload is refused for the same reason. Parameterization
    // opens a page and moves no data, so it goes through in between.
    EXPECT_FALSE(catalogue->InvokeFunctionRequest("D2", FunctionManager::kDownload));
    EXPECT_FALSE(catalogue->InvokeFunctionRequest("U1", FunctionManager::kUpload));
    EXPECT_TRUE(catalogue->InvokeFunctionRequest("P1", FunctionManager::kParameterize));
    // D2 and U1 are missing: the catalogue turned them down before they reached the parameter
    // manager.
    EXPECT_EQ(sequences.calls, std::vector<std::string>{"Download FDT D1"});

    // Ends D1 and clears the pending request. The second call then has no id to report under and
    // must leave the frame alone.
    catalogue->InvokeFunctionRequestFinished(true);
    catalogue->InvokeFunctionRequestFinished(false); // nothing pending any more
    EXPECT_EQ(count(*frame, "Function finished D1: True"), 1);
    // The count just above has already run the message loop, so a wrong second notice would be
    // here by now.
    EXPECT_FALSE(noticed(*frame, "Function finished D1: False"));

    // Accepted, so the end of D1 has made room for the next transfer.
    EXPECT_TRUE(catalogue->InvokeFunctionRequest("U2", FunctionManager::kUpload));
    catalogue->InvokeFunctionRequestFinished(false);
    EXPECT_EQ(count(*frame, "Function finished U2: False"), 1);

    // A download refused or failed never reports its end; the next request is not refused for it.
    sequences.accept = false;
    EXPECT_FALSE(catalogue->InvokeFunctionRequest("D3", FunctionManager::kDownload));
    sequences.accept = true;
    // Shows that the refused D3 was not left pending. If it were, each later transfer would be
    // turned down, since no end is ever reported for it.
    EXPECT_TRUE(catalogue->InvokeFunctionRequest("U3", FunctionManager::kUpload));
    catalogue->InvokeFunctionRequestFinished(true);
    sequences.fail = true;
    // The error raised in the parameter manager does not reach the caller. The request answers
    // false, and the frame gets resource text 1704 with the invoke id.
    EXPECT_FALSE(catalogue->InvokeFunctionRequest("D4", FunctionManager::kDownload));
    EXPECT_EQ(count(*frame, "Error [TAG]: T1704 D4"), 1);
    sequences.fail = false;
    EXPECT_TRUE(catalogue->InvokeFunctionRequest("U4", FunctionManager::kUpload));
    // The complete record: D3 and D4 are listed although they came to nothing, while D2 and U1
    // stay out because they were stopped earlier.
    EXPECT_EQ(sequences.calls, (std::vector<std::string>{"Download FDT D1", "Upload FDT U2", "Download FDT D3",
                                                         "Upload FDT U3", "Download FDT D4", "Upload FDT U4"}));
}

TEST_F(FunctionCatalogue, ResetFunctionsRebuildsTheListsAndTellsTheFrame) {
    auto frame = frameOf(3);
    auto main = open(frame, "TAG");
    auto catalogue = functions(main);
    // A data set without a document link offers no document.
    linkDocument(main, "");
    // This first request builds the list without a document; the link set next comes too late for
    // it.
    EXPECT_TRUE(summarise(catalogue->GetFunctions("")).documents.empty());
    linkDocument(main, "D:\\manual.pdf");
    EXPECT_TRUE(summarise(catalogue->GetFunctions("")).documents.empty()); // the kept list

    const long before = count(*frame, "Functions changed [TAG]");
    // Drops the kept lists, so the next GetFunctions reads the link again and finds the manual.
    main->ResetFunctions();
    // Once for the catalogue, once more when the command definitions it reloads are in.
    EXPECT_EQ(count(*frame, "Functions changed [TAG]"), before + 2);
    EXPECT_EQ(summarise(catalogue->GetFunctions("")).documents, std::vector<std::string>{"D:\\manual.pdf"});
}

// Writes a screen description for the DTM's device type into the project folder and checks which
// of its applications join the functions, then breaks the file and checks that they disappear.
TEST_F(FunctionCatalogue, DesignedScreensJoinTheListsByOperatingModeAndUserLevel) {
    // The user level is a minimum and a missing one admits each level tested. 1002 needs online
    // and at least level 3, 1003 offline and level 4, 1005 only offline. 1004 names no operating
    // mode and so fits neither list.
    const std::string screens =
        "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        "<Application functionId=\"1000\" operatingMode=\"offAndOnline\" text=\"Basics\"/>"
        "<Application functionId=\"1002\" operatingMode=\"online\" userLevel=\"maintenance\" text=\"Tuning\"/>"
        "<Application functionId=\"1003\" operatingMode=\"offline\" userLevel=\"planningEngineer\" text=\"Setup\"/>"
        "<Application functionId=\"1004\" text=\"Never\"/>"
        "<Application functionId=\"1005\" operatingMode=\"offline\" userLevel=\"observer\" text=\"Look\"/>"
        "</Device>";
    struct Case {
        long fdtUserLevel;
        bool online;
        Ids functions;
    };
    // Level 2 offline gets 1000 and 1005; 1002 is for online use and 1003 for a higher level.
    // Level 4 online gets 1000 and 1002. The screens follow the built-in entries in the order of
    // the file.
    const Case cases[] = {
        {2, false, {0, 101, 150, 110, 1000, 1005}},
        {2, true, {0, 101, 150, 110, 1000}},
        {3, true, {0, 101, 150, 110, 1000, 1002}},
        {4, false, {0, 101, 150, 110, 0, 112, 1000, 1003, 1005}},
        {4, true, {0, 101, 150, 107, 110, 0, 112, 1000, 1002}},
    };
    int tags = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("FDT user level " + std::to_string(c.fdtUserLevel) + (c.online ? " online" : " offline"));
        auto frame = frameOf(c.fdtUserLevel);
        auto main = open(frame, "TAG" + std::to_string(++tags), c.online);
        linkDocument(main, ""); // no document entry among the functions
        // The screens of the device type's major revision 2, in the language of the resources.
        auto type = std::make_shared<fdt::DtmDeviceType>();
        auto version = std::make_shared<fdt::VersionInformation>();
        // Only the major part, 2, goes into the file name below; the minor part plays no role in
        // finding the file.
        version->setVersion("2.1");
        type->setVersionInformation(version);
        parameters(main)->deviceType(type);
        const auto variables = parameters(main)->ParameterListManager();
        // The name is built from the DTM's own manufacturer and device type variables, so the test
        // need not know them. Major revision 2 and language 9 must agree with the version set
        // above and the resources of the fixture.
        const std::string file =
            DeviceXmlFileName(com::CInt(variables->GetValueByName("MFR_ID")),
                              com::CInt(variables->GetValueByName("MFR_DEVICE_TYP")), 2, 9, ScreenDescriptionKind);
        // Asking for the path also creates the folder, so the file can be written right away.
        const std::string folder = functions(main)->ProjectRelatedPath();
        EXPECT_EQ(folder, project().string() + "\\DTM\\HART");
        // Has to be in place before the first GetFunctions, which reads the screens while it
        // builds the lists.
        os::writeFile(os::nativePath(folder + "\\" + file), screens);

        const Summary list = summarise(functions(main)->GetFunctions(""));
        EXPECT_EQ(list.functions, c.functions);
        // Item counts from 1, hence the added one: in the first row 1000 stands at index 4, which
        // is item 5.
        const auto& basics = *list.root->Functions()->Item(
            static_cast<long>(std::find(c.functions.begin(), c.functions.end(), 1000) - c.functions.begin() + 1));
        // The one text of the application serves as name, label and descriptor, so it appears
        // three times in a row.
        EXPECT_EQ(basics.name() + basics.label() + basics.descriptor(), "BasicsBasicsBasics");
        EXPECT_TRUE(basics.userInterface() && basics.exclusive() && !basics.modal());

        // A screen description that does not load offers no screens and reports nothing.
        os::writeFile(os::nativePath(folder + "\\" + file), "<Device");
        // Without the reset the kept lists would still show the screens of the intact file.
        main->ResetFunctions();
        const Summary without = summarise(functions(main)->GetFunctions(""));
        // Designed screens are the only entries from 1000 upwards in these rows, so a count of
        // zero means that none is left.
        EXPECT_EQ(
            std::count_if(without.functions.begin(), without.functions.end(), [](int32_t id) { return id >= 1000; }),
            0);
        EXPECT_FALSE(noticed(*frame, "Error ["));
    }
}

// Two DTMs of one device type offer the screens of one file. When one resets its functions (its
// screen designer saved the file), the other keeps the lists it built and is told, once for each
// change of the file, that they no longer match it. A DTM whose screens came from another file,
// and one that found no file, are told nothing.
TEST_F(FunctionCatalogue, ADtmWhoseScreensFileChangedIsToldOnceForEachChange) {
    // A description with a single screen for both modes and no user level. Its text ends up as the
    // function's name, which tells the test which version of the file a list was built from.
    const auto screens = [](const std::string& text) {
        return "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
               "<Application functionId=\"1000\" operatingMode=\"offAndOnline\" text=\"" +
               text + "\"/></Device>";
    };
    auto frame = frameOf(4);
    const auto saving = open(frame, "SAVING");
    const auto other = open(frame, "OTHER");
    const auto elsewhere = open(frame, "ELSEWHERE");
    const auto without = open(frame, "WITHOUT");
    // The screens file of the DTM's device type at the major revision.
    const auto typed = [](const std::shared_ptr<Main>& main, const std::string& revision) {
        linkDocument(main, "");
        auto type = std::make_shared<fdt::DtmDeviceType>();
        auto version = std::make_shared<fdt::VersionInformation>();
        version->setVersion(revision + ".1");
        type->setVersionInformation(version);
        parameters(main)->deviceType(type);
        const auto variables = parameters(main)->ParameterListManager();
        return functions(main)->ProjectRelatedPath() + "\\" +
               DeviceXmlFileName(com::CInt(variables->GetValueByName("MFR_ID")),
                                 com::CInt(variables->GetValueByName("MFR_DEVICE_TYP")), static_cast<int16_t>(std::stoi(revision)), 9,
                                 ScreenDescriptionKind);
    };
    // SAVING and OTHER get the same revision and therefore the same path. ELSEWHERE uses revision
    // 3 with its own file, and for WITHOUT at revision 4 no file is written.
    const std::string file = typed(saving, "2");
    typed(other, "2");
    os::writeFile(os::nativePath(file), screens("Basics"));
    os::writeFile(os::nativePath(typed(elsewhere, "3")), screens("Elsewhere"));
    typed(without, "4");
    // Makes each DTM build its lists and thereby load its screens before the file changes. With an
    // empty document link the designed screen is the last function, so 1000 at the end shows that
    // it was found.
    for (const auto& main : {saving, other, elsewhere})
        ASSERT_EQ(summarise(functions(main)->GetFunctions("")).functions.back(), 1000);
    ASSERT_NE(summarise(functions(without)->GetFunctions("")).functions.back(), 1000);
    // Counts the messages about a change of whatever file; adding the comparison adds 1 for a
    // match and 0 otherwise.
    const auto told = [](const std::shared_ptr<Main>& dtm) {
        long count = 0;
        for (const auto& message : dtm->DtmKernel()->UserMessageService()->Messages())
            count += message.text.find(" changed on disk.") != std::string::npos;
        return count;
    };
    // Counts only the messages that begin with the full path of the shared file. Equal results of
    // both counters mean that no other file was reported.
    const auto toldOfFile = [&file](const std::shared_ptr<Main>& dtm) {
        long count = 0;
        for (const auto& message : dtm->DtmKernel()->UserMessageService()->Messages())
            count += message.text.find("The screen descriptions file " + os::nativePath(file).string() +
                                       " changed on disk.") == 0;
        return count;
    };

    // The file changes twice, and each round resets SAVING twice. The second reset finds the file
    // as the first left it and must not repeat the message, so OTHER goes from 0 to 1 in the first
    // round and from 1 to 2 in the second.
    for (const char* text : {"Basics, and more", "Basics, and more still"}) {
        SCOPED_TRACE(text);
        // Taken anew in each round, since the messages of earlier rounds stay in the list.
        const long before = toldOfFile(other);
        os::writeFile(os::nativePath(file), screens(text));
        saving->ResetFunctions();
        saving->ResetFunctions();
        EXPECT_EQ(toldOfFile(other), before + 1);
        EXPECT_EQ(told(other), toldOfFile(other));
        EXPECT_EQ(told(saving), 0) << "the DTM that reset its functions builds them anew";
        EXPECT_EQ(told(elsewhere), 0) << "its screens came from another file";
        EXPECT_EQ(told(without), 0) << "it found no screens file";
        // The last function is the designed screen; the size of the list is its position because
        // Item counts from 1. SAVING dropped its lists, so the name is the text just written.
        EXPECT_EQ(summarise(functions(saving)->GetFunctions("")).root->Functions()->Item(
                      static_cast<long>(summarise(functions(saving)->GetFunctions("")).functions.size()))->name(),
                  text);
        // OTHER was told but did not reset, so it still offers the text it read before the loop,
        // in both rounds.
        EXPECT_EQ(summarise(functions(other)->GetFunctions("")).root->Functions()->Item(
                      static_cast<long>(summarise(functions(other)->GetFunctions("")).functions.size()))->name(),
                  "Basics");
    }
}

// Needs no opened DTM: the page follows from the number alone, so a catalogue that was not started
// can answer.
TEST_F(FunctionCatalogue, EveryFunctionIdHasAPage) {
    FunctionManager catalogue;
    // Ids without a page of their own, such as 0, 108, 150 and -1, fall back to the control that
    // also shows designed screens like 1000. 1001 lies in the same range but has its own page.
    const std::pair<long, const char*> cases[] = {
        {101, "PandevControls.IdentControl"},
        {102, "PandevControls.ConfiControl"},
        {103, "PandevControls.ObserveControl"},
        {104, "PandevControls.DiagControl"},
        {105, "PandevControls.ParaControl"},
        {106, "PandevControls.SimulationControl"},
        {107, "PandevControls.CompControl"},
        {110, "PandevControls.AboutControl"},
        {112, "PandevControls.ListControl"},
        {114, "PandevTest.TestControl"},
        {120, "FrameSmith.HARTEditControl"},
        {121, "ScreenForge.Designer"},
        {122, "AlertSmith.AlertSmithCtl"},
        {307, "PandevControls.DevCommStatistics"},
        {1001, "PandevControls.WirelessCnfgControl"},
        {1000, "PandevControls.UserInterface"},
        {0, "PandevControls.UserInterface"},
        {108, "PandevControls.UserInterface"},
        {150, "PandevControls.UserInterface"},
        {-1, "PandevControls.UserInterface"},
    };
    for (const auto& [id, progId] : cases)
        EXPECT_EQ(catalogue.ActiveXProgIdForId(id), progId) << id;
}

TEST_F(FunctionCatalogue, TheUserInformationGivesLevelNameAndProject) {
    auto frame = frameOf(4);
    auto main = open(frame, "TAG");
    auto catalogue = functions(main);
    // The user's level 4 has to arrive in two places, the catalogue and the DTM, each with its own
    // constants.
    EXPECT_EQ(catalogue->userLevel(), FunctionManagerUserLevel::planningEngineer);
    EXPECT_EQ(main->userLevel(), plinth::dtm_planningEngineer);

    struct Case {
        std::string document;
        long level;
        const char* user;
        const char* project;
        bool administrator, oemService;
    };
    // A text that cannot be read, be it empty, cut off or with a level that is no number, gives
    // operator and "---". A readable level outside 1 to 4, here 0 and 7, gives observer and drops
    // both flags even where the document sets them. A missing project name stays empty.
    const Case cases[] = {
        {"", FunctionManagerUserLevel::operator_, "---", "---", false, false},
        {"<FDT", FunctionManagerUserLevel::operator_, "---", "---", false, false},
        {frame::UserInformation{4, "Bo", "Mill", true, true}.document(), FunctionManagerUserLevel::planningEngineer,
         "Bo", "Mill", true, true},
        {frame::UserInformation{1, "Cy", "Dam", true, false}.document(), FunctionManagerUserLevel::observer, "Cy",
         "Dam", true, false},
        {frame::UserInformation{0, "Di", "Yard", true, true}.document(), FunctionManagerUserLevel::observer, "Di",
         "Yard", false, false},
        {frame::UserInformation{7, "Ed", "Port", false, true}.document(), FunctionManagerUserLevel::observer, "Ed",
         "Port", false, false},
        {"<FDT><UserInformation userLevel=\"3\" userName=\"Fay\"/></FDT>", FunctionManagerUserLevel::maintenance, "Fay",
         "", false, false},
        {"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><UserInformation userLevel=\"two\"/></FDT>",
         FunctionManagerUserLevel::operator_, "---", "---", false, false},
    };
    // Opening the DTM has already evaluated the user's document, so only the increase is compared.
    const long evaluated = traces("FunctionManager --> EvaluateUserInformation started");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // The same catalogue takes all the documents one after another, so each has to overwrite
        // the values of the one before: the last row must turn Fay back into "---". Unlike the
        // bare catalogue of the earlier test, this one already belongs to a DTM and so evaluates
        // the document.
        catalogue->InitFunctions("TAG", c.document, nullptr, main->DtmKernel()->SchemaCache());
        EXPECT_EQ(catalogue->userLevel(), c.level);
        EXPECT_EQ(catalogue->UserName(), c.user);
        EXPECT_EQ(catalogue->ProjectName(), c.project);
        EXPECT_EQ(catalogue->Administrator(), c.administrator);
        EXPECT_EQ(catalogue->OEMService(), c.oemService);
    }
    // One evaluation for each row, including the rows whose document cannot be read.
    EXPECT_EQ(traces("FunctionManager --> EvaluateUserInformation started"), evaluated + std::ssize(cases));

    // The levels passed here run from 0 to 3, not from 1 to 4 as in the user document, and the
    // text numbers do not follow their order. Values outside the range give an empty text.
    const std::pair<long, const char*> texts[] = {{0, "T1823"}, {1, "T1824"}, {2, "T1822"},
                                                  {3, "T1825"}, {4, ""},      {-1, ""}};
    for (const auto& [level, text] : texts)
        EXPECT_EQ(catalogue->TextForUserLevel(level), text) << level;
}

TEST_F(FunctionCatalogue, TheProjectPathLiesBelowTheBaseFolder) {
    // A backslash is put in only where the base does not end in one: "D:\" gives "D:\DTM\HART",
    // not a doubled separator. The part below the base has backslashes even when the base is
    // written with slashes.
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Proj", "D:\\Proj\\DTM\\HART"},
        {"D:\\", "D:\\DTM\\HART"},
        {"/srv/plant", "/srv/plant\\DTM\\HART"},
    };
    for (const auto& [base, path] : cases)
        EXPECT_EQ(FunctionManager::ProjectPathBelow(base), path) << base;
}

TEST_F(FunctionCatalogue, TheProjectPathIsTheFramesFolderOrTheComponentsAndIsKept) {
    struct Case {
        std::string framePath; // empty: the frame's own project folder
        std::string expected;
    };
    const std::string elsewhere = (root().path() / "elsewhere").string();
    // A relative answer such as "Proj" is not used; the component's folder takes its place. An
    // absolute one is used with or without a final backslash. The empty rows fall back to the
    // frame's own project folder.
    const Case cases[] = {
        {"", project().string() + "\\DTM\\HART"},
        {"Proj", componentFolder() + "\\DTM\\HART"},
        {"", project().string() + "\\DTM\\HART"},
        {elsewhere + "\\", elsewhere + "\\DTM\\HART"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framePath);
        auto frame = frameOf(4);
        frame->projectPath = c.framePath;
        auto main = open(frame, "TAG");
        auto catalogue = functions(main);
        // Taken after opening, because the start may already have asked the frame for the folder.
        const int asked = frame->projectPathQuestions;
        EXPECT_EQ(catalogue->ProjectRelatedPath(), c.expected);
        // The frame only names the base; the folders DTM and HART below it are created by the
        // catalogue.
        EXPECT_TRUE(os::folderExists(os::nativePath(c.expected)));
        EXPECT_EQ(catalogue->ProjectRelatedPath(), c.expected);
        // Two requests may cost at most one question, and none if the start has already fetched
        // the path: once found, the path is kept.
        EXPECT_LE(frame->projectPathQuestions, asked + 1);
    }
}

TEST_F(FunctionCatalogue, AProjectPathThatCannotBeMadeIsShownAndAskedForAgain) {
    // An ordinary file under this name makes it impossible to create DTM\HART below it, which
    // forces the failure without touching access rights.
    root().write("blocker", "a file where a folder should be");
    auto frame = frameOf(4);
    frame->projectPath = (root().path() / "blocker").string();
    auto main = open(frame, "TAG");
    auto catalogue = functions(main);
    const int asked = frame->projectPathQuestions;
    EXPECT_EQ(catalogue->ProjectRelatedPath(), "");
    // A failure is not kept: the second request asks the frame again, so a folder that becomes
    // usable later would be found. Both questions are counted below.
    EXPECT_EQ(catalogue->ProjectRelatedPath(), "");
    EXPECT_EQ(frame->projectPathQuestions, asked + 2);
    // The placeholder is replaced together with the blank after it, and the folder ends in a
    // backslash: "T1903 %1 end" becomes "T1903 ", the folder, and "\end".
    const std::string shown = "Message [TAG]: T1903 " + (root().path() / "blocker").string() + "\\end";
    EXPECT_EQ(count(*frame, shown), 2) << m_frameOutput.str();
    // The message goes to the trace as well, once for each failed request and with the name of the
    // method in front.
    EXPECT_EQ(traces("FunctionManager GetProjectRelatedPath:T1903 " + (root().path() / "blocker").string() + "\\end"),
              2);
}

TEST_F(FunctionCatalogue, WithoutAFrameTheFoldersLieBelowTheComponentsFolder) {
    auto main = Main::Create();
    // An empty frame pointer is accepted. InitNew then finishes the start that the frame's OpenDtm
    // performs in the other tests.
    ASSERT_TRUE(main->Environment("TAG", {}));
    ASSERT_TRUE(main->InitNew(""));
    auto catalogue = functions(main);
    const std::string hart = componentFolder() + "\\DTM\\HART";
    EXPECT_EQ(catalogue->ProjectRelatedPath(), hart);
    EXPECT_TRUE(os::folderExists(os::nativePath(hart)));
    // With no frame to name a folder for the instance, the catalogue creates one named after the
    // tag below the project path.
    EXPECT_EQ(catalogue->InstanceRelatedPath("TAG"), hart + "\\TAG");
    EXPECT_TRUE(os::folderExists(os::nativePath(hart + "\\TAG")));
    // Asking with another tag does not change the answer: it is still the folder of this DTM, and
    // no folder for OTHER appears.
    EXPECT_EQ(catalogue->InstanceRelatedPath("OTHER"), hart + "\\TAG");
    EXPECT_FALSE(os::folderExists(os::nativePath(hart + "\\OTHER")));
}

TEST_F(FunctionCatalogue, WithAFrameTheInstancePathIsTheFrames) {
    auto frame = frameOf(4);
    auto main = open(frame, "TAG");
    // The expected value comes from the frame itself, so the test does not depend on how the frame
    // lays out its instance folders.
    const std::string expected = frame->GetInstanceRelatedPath("TAG");
    EXPECT_EQ(functions(main)->InstanceRelatedPath("TAG"), expected);
    // With a frame, too, a foreign tag gives the path of this DTM.
    EXPECT_EQ(functions(main)->InstanceRelatedPath("OTHER"), expected);
}

} // namespace
} // namespace PandevDtm
