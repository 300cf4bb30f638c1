/*
 * Takes a Main object with its real kernel from creation to release and compares its answers, the
 * calls it makes and its debugger lines with what is expected. The parameter manager, function
 * manager and communication object are test doubles that take their answers from one global script
 * and log the calls they receive there. The fixture empties the script and registers the doubles
 * over the real classes, so Main::Create builds its parts from them. The tests then move the
 * kernel through its states: 1 after creation, 2 with an environment, 5 with a data set, 6 with
 * communication and 3 after release. Much of what Main answers depends on that state, so the order
 * of the set-up calls matters.
 */
#include "core/dtm/Main.h"

#include "DtmTestEnvironment.h"

#include "PandevComm/HARTComm.h"
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "com/InstanceCount.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Registration.h"
#include "core/dtm/TypeManager.h"
#include "core/parameters/ParameterManager.h"
#include "core/parameters/SingleDataAccess.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/IFdtCommunication.h"
#include "fdt/MemoryStream.h"
#include "frame/host/FdtFrame.h"
#include "frame/host/UserInformation.h"
#include "os/Debugger.h"
#include "os/ManualClock.h"
#include "os/TraceFiles.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using Calls = std::vector<std::string>;

// What the stand-ins below answer, and what reached them.
struct Script {
    long userLevel = 2; // maintenance
    std::string projectRelatedPath;
    // Counts how often the function manager was asked for the path, which lets a test tell an
    // answer Main kept from one it fetched again.
    int projectPathQuestions = 0;
    std::string exportText = "exported";
    std::string deviceStatus = "<status/>";
    std::string dataSet = "<DataSet/>";
    // The answer of RecordingComm::Release. With false the communication object refuses to let go,
    // and the kernel stays in state 6.
    bool commReleases = true;
    // Entries stand in order of arrival, with the reference or id appended where there is one.
    // Several tests compare the whole vector, so logging one more call in a double changes what
    // they must expect.
    Calls calls;

    // Compares whole entries, not beginnings: "Disconnect" does not match an entry "Disconnect R".
    bool called(const std::string& call) const { return std::count(calls.begin(), calls.end(), call) > 0; }
};
// The registry's factories create the doubles without arguments, so a test cannot hand them a
// script of its own. All doubles of a test therefore share this object, even when several Main
// objects are created one after another.
Script script;

// Most overrides use the comma operator: the call is logged first, then the right-hand operand
// becomes the result. The answer is read from the script at the time of the call, so a test can
// change it while the DTM is running.
struct ScriptedParameterManager : ParameterManager {
    bool InvokeDisconnectIfNeeded() override { return script.calls.push_back("InvokeDisconnectIfNeeded"), true; }
    void ResetCommandDefinitions() override { script.calls.push_back("ResetCommandDefinitions"); }
    std::string GetDeviceStatus() override { return script.calls.push_back("GetDeviceStatus"), script.deviceStatus; }
    void Abort() override { script.calls.push_back("Abort"); }
    std::string Export() override { return script.calls.push_back("Export"), script.exportText; }
    bool Import(const std::string& text) override { return script.calls.push_back("Import " + text), true; }
    // Leaves no entry in the log, so exact comparisons of the calls do not depend on how often the
    // data set is fetched.
    std::string GetPersistentParameters() override { return script.dataSet; }
    bool SetPersistentParameters(const std::string& data) override {
        return script.calls.push_back("SetPersistentParameters " + data), true;
    }
    // Ignores the callback. The fixed reference lets a test see that Main hands back the manager's
    // answer unchanged, since a refused Connect gives an empty text instead.
    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback>) override {
        return script.calls.push_back("Connect"), "client-1";
    }
    void Disconnect(const std::string& reference) override { script.calls.push_back("Disconnect " + reference); }
    // Logs the reference alone, without the request id or the document. Two requests that differ
    // just in their id leave equal entries.
    bool ReadParameter(const std::string& reference, const std::string&, const std::string&) override {
        return script.calls.push_back("ReadParameter " + reference), true;
    }
    bool WriteParameter(const std::string& reference, const std::string&, const std::string&) override {
        return script.calls.push_back("WriteParameter " + reference), true;
    }
    bool ExecuteFunction(const std::string& reference, const std::string&, const std::string&) override {
        return script.calls.push_back("ExecuteFunction " + reference), true;
    }
    // The answer must not be empty, because the data access test takes an empty text as the sign
    // that Main did not pass the call on.
    std::string AccessInformation(const std::string& reference) override {
        return script.calls.push_back("AccessInformation " + reference), "<Information/>";
    }
    // Logs "Abort R" for a reference R, while the overload without parameters logs a bare "Abort",
    // so the log shows which of the two was called.
    void Abort(const std::string& reference) override { script.calls.push_back("Abort " + reference); }
    std::string AccessExtendedInformation(const std::string& reference, int16_t, int16_t) override {
        return script.calls.push_back("AccessExtendedInformation " + reference), "<Information/>";
    }
};

struct ScriptedFunctionManager : FunctionManager {
    long userLevel() override { return script.userLevel; }
    // Puts the received number into the text, which makes visible what Main passed on after
    // replacing a level it does not accept.
    std::string TextForUserLevel(long level) override { return "level " + std::to_string(level); }
    std::string ProjectRelatedPath() override {
        ++script.projectPathQuestions;
        return script.projectRelatedPath;
    }
    void ResetFunctions() override { script.calls.push_back("ResetFunctions"); }
};

// Logs the events instead of handling them and does not call the base class. The trace switch and
// the trace file name are not overridden, so tests can still read the settings Main gave to the
// object.
struct RecordingComm : PandevComm::HARTComm {
    void OnConnectResponse(const std::string& id, const std::string&) override { script.calls.push_back("Connected " + id); }
    void OnTransactionResponse(const std::string& id, const std::string&) override {
        script.calls.push_back("Transaction " + id);
    }
    void OnAbort(const std::string& reference) override { script.calls.push_back("CommAbort " + reference); }
    // The entry is written even when the script makes the release fail, so "CommRelease" proves an
    // attempt and not a success.
    bool Release() override { return script.calls.push_back("CommRelease"), script.commReleases; }
};

// Accepts every request but never answers through the events object it is given. A request started
// in a test therefore stays open, and tests that need a response call Main's event methods
// themselves.
struct Channel : fdt::IFdtCommunication {
    bool ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents>, const std::string&, const std::string&,
                        const std::string&) override {
        return true;
    }
    bool DisconnectRequest(const std::string&, const std::string&) override { return true; }
    bool TransactionRequest(const std::string&, const std::string&) override { return true; }
    bool AbortRequest(const std::string&) override { return true; }
};

// The last call has no namespace and so reaches the registration of PandevDtm itself. This
// function must run before the doubles are added, otherwise the real classes would replace them.
void registerReal(com::ClassRegistry& registry) {
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    registerClasses(registry);
}

// A factory whose every creation leaves a debugger line, so the order of creation shows among
// the construction lines.
template <class T>
com::ClassRegistry::Factory announced(const char* name) {
    // The line is written before the object is built, so "new ParameterManager" stands ahead of
    // the lines its constructor writes. The lambda keeps just the pointer to the name, so callers
    // must pass text that outlives the registry entry, such as a literal.
    return [name] {
        os::Debugger::output(std::string("new ") + name);
        return std::make_shared<T>();
    };
}

class MainTest : public ::testing::Test {
protected:
    // Also called from inside a test to put back a class which that test removed, so it has to
    // work when run repeatedly.
    void SetUp() override {
        script = Script{};
        auto& registry = com::ClassRegistry::instance();
        registerReal(registry);
        // Kernel, type manager and single data access stay the real classes and are merely
        // announced. The communication object and the function and parameter managers are replaced
        // by doubles under the ids of the real ones.
        registry.add(plinth::PlinthDtmMain::kProgId, plinth::PlinthDtmMain::kClassId,
                     announced<plinth::PlinthDtmMain>("PlinthDtmMain"));
        registry.add(PandevComm::HARTComm::ProgId, PandevComm::HARTComm::ClassId, announced<RecordingComm>("HARTComm"));
        registry.add(FunctionManager::ProgId, FunctionManager::ClassId,
                     announced<ScriptedFunctionManager>("FunctionManager"));
        registry.add(ParameterManager::ProgId, ParameterManager::ClassId,
                     announced<ScriptedParameterManager>("ParameterManager"));
        registry.add(TypeManager::ProgId, TypeManager::ClassId, announced<TypeManager>("TypeManager"));
        registry.add(SingleDataAccess::ProgId, SingleDataAccess::ClassId,
                     announced<SingleDataAccess>("SingleDataAccess"));
    }

    // The Service entry (and a trace file) in the service-entries file.
    void service(const std::string& value) { rewrite("<CommonEntries Key=\"Service\" Value=\"" + value + "\"/>\r\n"); }
    // The DTM reads the file again once a second has passed; the time passes without running
    // what the DTM posted meanwhile.
    void rewrite(const std::string& elements) {
        testenv::clock().advance(1000);
        entries.entries(elements);
    }

    // A DTM with its environment and a new data set: kernel state 5.
    std::shared_ptr<Main> ready(const std::string& tag = "TAG") {
        // Each step depends on the one before: creation leaves the kernel in state 1, Environment
        // brings it to 2 and InitNew to 5. The checks are EXPECT and not ASSERT because ASSERT
        // cannot be used in a function that returns a value.
        auto main = Main::Create();
        EXPECT_TRUE(main->Environment(tag, container));
        EXPECT_TRUE(main->InitNew(""));
        EXPECT_EQ(main->DtmKernel()->State(), 5);
        return main;
    }
    // The same with the communication set: kernel state 6.
    std::shared_ptr<Main> online() {
        // Starts from state 5, since the communication is set on a DTM that already has its data
        // set. Tests that need calls to get through to the device side begin here.
        auto main = ready();
        EXPECT_TRUE(main->SetCommunication(channel));
        EXPECT_EQ(main->DtmKernel()->State(), 6);
        return main;
    }
    // Adds the prefix that trace lines carry. Lines written directly to the debugger, such as the
    // memory counts, lack it and have to be looked up in debugger itself.
    bool traced(const std::string& text) const { return debugger.contains("QZ: \t" + text); }

    test::ServiceEntriesFolder entries;
    // The stand-in frame as the DTM's container; the tests hand it to the DTM themselves, so
    // that they can stop in any state on the way.
    std::ostringstream frameOutput;
    // Built from frameOutput, which must stay declared above it because members are initialised in
    // the order of their declaration.
    std::shared_ptr<frame::FdtFrame> container = std::make_shared<frame::FdtFrame>(
        testenv::folder().path() / "project", frame::UserInformation{2, "Ann", "Plant", false, false}, frameOutput);
    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
    os::Debugger::Capture& debugger = testenv::debugger();
};

TEST_F(MainTest, ConstructionRunsInOrderAndHandsEverythingToTheKernel) {
    entries.entries("<CommonEntries Key=\"Service\" Value=\"3;9\"/>\r\n"
                    "<CommonEntries Key=\"TraceFile\" Value=\"dtm.txt\"/>\r\n");
    // Fixes the id of the next Main, so the expected lines can name ID=41 whatever ran before.
    testing::SetNextInstanceId(41);
    // The count is kept per name for the whole process, so the test expects one more than this
    // value and not a fixed number.
    const long before = com::InstanceCount::of("Main");
    auto main = Main::Create();

    // Keeps the lines of the construction steps, the memory count and the factories. Trace lines
    // of other kinds drop out and may change without breaking the comparison.
    std::vector<std::string> steps;
    for (const auto& line : debugger.lines())
        if (line.find("Class_Initialize") != std::string::npos || line.find("MemoryCount Main") != std::string::npos ||
            line.starts_with("new "))
            steps.push_back(line);
    // The step lines go to the debugger as they are; the others are trace lines.
    const std::vector<std::string> expected = {
        "QZ: \t++ Main::Class_Initialize ID=41 MainInstanceCount=1",
        "Main-->Class_Initialize --> Step 1",
        "Main-->Class_Initialize --> Step 2",
        "new PlinthDtmMain",
        "Main-->Class_Initialize --> Step 3",
        "new HARTComm",
        "Main-->Class_Initialize --> Step 4",
        "new FunctionManager",
        "new ParameterManager",
        "QZ: \tParameterManager --> Class_Initialize started",
        "QZ: \tParameterManager --> Class_Initialize Ended",
        "new TypeManager",
        "Main-->Class_Initialize --> Step 5",
        "new SingleDataAccess",
        "QZ: \tMain-->Class_Initialize --> Step 6",
        "PD MemoryCount Main Initialized : " + std::to_string(before + 1),
        "QZ: \tMain-->Class_Initialize --> End",
    };
    // Compares order as well as content: the kernel is created first, then the communication
    // object, then the function, parameter and type managers, and the single data access last.
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(main->id(), 41);
    EXPECT_EQ(Main::MainInstanceCount(), 1);

    // The kernel got the function, parameter and type objects, the one communication kernel
    // and the DTM object as receiver of the communication events.
    const auto kernel = main->DtmKernel();
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->State(), 1);
    auto functions = std::dynamic_pointer_cast<FunctionManager>(kernel->CustomizedFunctions());
    auto parameters = std::dynamic_pointer_cast<ParameterManager>(kernel->CustomizedParameter());
    auto types = std::dynamic_pointer_cast<TypeManager>(kernel->CustomizedTypes());
    ASSERT_TRUE(functions && parameters && types);
    // These references back to Main must not keep it alive. Further down the test drops its own
    // pointer and expects the instance count to be 0 while it still holds all three managers.
    EXPECT_EQ(functions->MainDtm(), main);
    EXPECT_EQ(parameters->MainDtm(), main);
    EXPECT_EQ(types->MainDtm(), main);
    // A copy of Main's array, which holds a reference of its own to the communication object. The
    // use count checked at the end includes it.
    const auto comms = main->DtmCommunicationKernels();
    ASSERT_EQ(comms.size(), 1u);
    EXPECT_EQ(kernel->CommunicationKernels(), comms);
    EXPECT_EQ(kernel->CommunicationEvents(), std::static_pointer_cast<fdt::IFdtCommunicationEvents>(main));
    auto comm = std::dynamic_pointer_cast<PandevComm::HARTComm>(comms.front());
    ASSERT_TRUE(comm);
    EXPECT_TRUE(comm->traceEnabled()); // level 3
    // The name is derived from the TraceFile entry by putting "comm" before the extension: dtm.txt
    // becomes dtmcomm.txt.
    EXPECT_EQ(comm->traceFile(), (os::TraceFiles::folder() / "dtmcomm.txt").string()) << "beside the DTM's own";

    main.reset();
    EXPECT_EQ(kernel.use_count(), 1); // Main kept the kernel alive, nothing else did
    EXPECT_EQ(Main::MainInstanceCount(), 0);
    EXPECT_TRUE(debugger.contains("PD MemoryCount Main Terminated : " + std::to_string(before)));
    EXPECT_TRUE(traced("MAIN <-- Class_Terminate ID=41 MainInstanceCount=0"));
    EXPECT_EQ(comm.use_count(), 2); // here and in the copied array
    // The kernel is still held here, yet each manager is down to one owner, the local variable,
    // which makes 1 + 1 + 1 = 3. The end of Main must therefore make the kernel drop its managers
    // too. Otherwise they would live as long as anyone holds the kernel.
    EXPECT_EQ(functions.use_count() + parameters.use_count() + types.use_count(), 3);
}

// Creation needs every class it asks the registry for and raises an error when one is missing.
// Unreadable or odd service entries must not stop it.
TEST_F(MainTest, CreationFailsWhenKernelOrCommunicationIsMissingButNotForServiceEntries) {
    struct Case {
        // The cases use both program ids and class ids, since a class can be taken away under
        // either name.
        const char* missing; // registry name taken away, or nothing
        const char* serviceFile;
        bool created;
    };
    const std::vector<Case> cases = {
        {plinth::PlinthDtmMain::kProgId, nullptr, false},
        {PandevComm::HARTComm::ClassId, nullptr, false},
        {TypeManager::ProgId, nullptr, false},
        {nullptr, "not xml at all", true},
        {nullptr, "<ServiceEntriesList><CommonEntries Key=\"AuditTrail\" Value=\"x\"/></ServiceEntriesList>", true},
    };
    for (const auto& c : cases) {
        // Registers all classes again, because the case before may have removed one.
        SetUp();
        if (c.missing)
            com::ClassRegistry::instance().remove(c.missing);
        if (c.serviceFile) {
            testenv::clock().advance(1000);
            // Writes the text as the whole file, which allows content that is not XML.
            entries.writeFile(c.serviceFile);
        }
        std::shared_ptr<Main> main;
        try {
            main = Main::Create();
        } catch (const com::Error& e) {
            // Reached when creation raised an error, and reports its text if the case should have
            // succeeded. The pointer stays null then, which the next check relies on.
            EXPECT_FALSE(c.created) << e.description();
        }
        EXPECT_EQ(main != nullptr, c.created) << (c.missing ? c.missing : c.serviceFile);
        main.reset();
        // Must hold after a failed creation as well: a Main that gave up halfway may not stay in
        // the count.
        EXPECT_EQ(Main::MainInstanceCount(), 0);
    }
}

// The service number and the three levels are read from the same text in different ways. "13"
// gives the number 1, its first digit, while levels 1 and 3 are both set because both digits
// occur, just as for "1;3". For the audit trail "1" and "1.0" switch it on, "0", "x" and a missing
// entry do not.
TEST_F(MainTest, ServiceEntriesGiveTheServiceProperties) {
    struct Case {
        const char* service;  // nullptr: no entry
        const char* audit;    // nullptr: no entry
        int serviceNumber;
        bool is1, is2, is3;
        bool auditTrail;
    };
    const std::vector<Case> cases = {
        // Without a Service entry no service level is set, although the default text "5.2.1.0"
        // contains the digits 1 and 2.
        {nullptr, nullptr, 5, false, false, false, false},
        {"13", "1", 1, true, false, true, true},
        {"1;3", "0", 1, true, false, true, false},
        {"2", "x", 2, false, true, false, false},
        {"9", "1.0", 9, false, false, false, true},
    };
    for (const auto& c : cases) {
        // A null pointer leaves the entry out altogether, which is not the same as an entry with
        // an empty value.
        std::string elements;
        if (c.service)
            elements += "<CommonEntries Key=\"Service\" Value=\"" + std::string(c.service) + "\"/>\r\n";
        if (c.audit)
            elements += "<CommonEntries Key=\"AuditTrail\" Value=\"" + std::string(c.audit) + "\"/>\r\n";
        rewrite(elements); // no TraceFile entry: no trace file
        // The trace state is reset without naming a DTM, so it does not belong to one Main and
        // would carry over from the previous round.
        testing::ResetTraceState();
        auto main = Main::Create();
        const std::string label = c.service ? c.service : "(none)";
        EXPECT_EQ(static_cast<int>(main->Service()), c.serviceNumber) << label;
        EXPECT_EQ(main->IsService(ServiceType::debugSupport), c.is1) << label;
        EXPECT_EQ(main->IsService(ServiceType::adminSupport), c.is2) << label;
        EXPECT_EQ(main->IsService(ServiceType::comSupport), c.is3) << label;
        EXPECT_EQ(main->AuditTrailSupport(), c.auditTrail) << label;
        EXPECT_EQ(main->Tracefile(), "");
    }
}

TEST_F(MainTest, AnnouncedReleaseOfTheCommunicationIsMadeUpBeforePrepareToRelease) {
    auto main = online();
    // Just announces the release: connections are closed now, but the communication object is not
    // yet asked to let go. That happens in the PrepareToRelease below.
    EXPECT_TRUE(main->PrepareToReleaseCommunication());
    EXPECT_TRUE(script.called("InvokeDisconnectIfNeeded"));
    EXPECT_FALSE(script.called("CommRelease"));

    ASSERT_TRUE(main->PrepareToRelease());
    // Released first (the kernel refuses PrepareToRelease while the communication is set).
    EXPECT_TRUE(script.called("CommRelease"));
    EXPECT_EQ(main->DtmKernel()->State(), 3);
    // The array keeps its place and holds a null pointer in it. Code that walks the array after a
    // release has to allow for that.
    EXPECT_EQ(main->DtmCommunicationKernels().front(), nullptr);
    EXPECT_TRUE(traced("MAIN --> ReleaseObjects --> End"));

    // Only the kernel is left: events and single data access find nothing.
    script.calls.clear();
    // Events may still arrive after the release. They are dropped without an error, since there is
    // no communication object to pass them to.
    main->OnTransactionResponse("7", "<response/>");
    main->OnConnectResponse("8", "<response/>");
    EXPECT_TRUE(script.calls.empty());
    // The members answer the missing objects in two ways: read and write requests return false
    // with a trace line, while GetItemInfoList and UserName raise an error.
    EXPECT_FALSE(main->ReadRequest("1", "app", "<ItemList/>"));
    EXPECT_TRUE(traced("HART DTM Main : IDtmSingleDataAccess_ReadRequest [TAG] failed, Interface not connected!"));
    EXPECT_FALSE(main->WriteRequest("1", "app", "<ItemList/>"));
    EXPECT_THROW(main->GetItemInfoList(), com::Error);
    EXPECT_THROW(main->UserName(), com::Error);

    // A second release asks the kernel again and finds nothing left to drop.
    EXPECT_TRUE(main->PrepareToRelease());
    EXPECT_TRUE(traced("HART DTM Main 5.3 --> IDtm_PrepareToRelease [TAG] "));
}

TEST_F(MainTest, RefusedPrepareToReleaseReleasesNothing) {
    auto main = online(); // no release of the communication announced
    // The kernel is still in state 6 and nobody announced the end of the communication, so Main
    // has no release to make up and passes the refusal on.
    EXPECT_FALSE(main->PrepareToRelease());
    EXPECT_TRUE(traced("HART DTM Main 4.1 <-- IDtm_PrepareToRelease - Returning false - [TAG] - False"));
    EXPECT_NE(main->DtmCommunicationKernels().front(), nullptr);
    // Shows that the refusal left the DTM working: an event still gets through to the
    // communication object.
    main->OnTransactionResponse("7", "<response/>");
    EXPECT_TRUE(script.called("Transaction 7"));
    EXPECT_FALSE(main->ReadRequest("1", "app", "<ItemList/>")); // answered by the object, not refused
    EXPECT_FALSE(traced("HART DTM Main : IDtmSingleDataAccess_ReadRequest [TAG] failed, Interface not connected!"));
}

TEST_F(MainTest, ReleaseOfTheCommunicationThatDidNotTakeEffectStaysOwed) {
    // The owed release is made up by the next SetCommunication or by PrepareToRelease.
    for (const bool bySetCommunication : {true, false}) {
        service("1");
        testing::ResetTraceState();
        auto main = online();
        // Lets the release fail in the communication object, which leaves the kernel in state 6
        // and Main with a release still to do.
        script.commReleases = false;
        EXPECT_TRUE(main->PrepareToReleaseCommunication());
        EXPECT_TRUE(main->ReleaseCommunication()); // True although the kernel kept the communication
        EXPECT_EQ(main->DtmKernel()->State(), 6);

        script.commReleases = true;
        // Removes the failed attempt from the log, so a "CommRelease" found below comes from the
        // second one.
        script.calls.clear();
        if (bySetCommunication) {
            // Main first releases the old communication and then sets the new one, so the state is
            // 6 again afterwards although a release took place in between.
            EXPECT_TRUE(main->SetCommunication(channel));
            EXPECT_TRUE(traced("HART DTM Main : IDtm_SetCommunication after failed ReleaseCommunication [TAG] "));
            EXPECT_TRUE(script.called("CommRelease"));
            EXPECT_EQ(main->DtmKernel()->State(), 6);
            // The new communication cleared the announcement: nothing is released for it now.
            script.calls.clear();
            EXPECT_FALSE(main->PrepareToRelease());
            EXPECT_FALSE(script.called("CommRelease"));
        } else {
            // Here the owed release and the release of the DTM happen in one call, which takes the
            // kernel from state 6 to 3.
            EXPECT_TRUE(main->PrepareToRelease());
            EXPECT_TRUE(script.called("CommRelease"));
            EXPECT_EQ(main->DtmKernel()->State(), 3);
        }
    }
}

// Main reads the service entries again in SetCommunication and in PrepareToReleaseCommunication,
// and passes the result on to the communication object it already has. Tracing can so be switched
// without creating the DTM anew.
TEST_F(MainTest, TraceSettingsAreReadAgainWhenTheCommunicationComesAndGoes) {
    service("1");
    auto main = ready();
    // Fetched once and kept, so the checks below see the settings change on the same object and
    // not on a replacement.
    auto comm = std::dynamic_pointer_cast<PandevComm::HARTComm>(main->DtmCommunicationKernels().front());
    ASSERT_TRUE(comm);
    EXPECT_FALSE(comm->traceEnabled());

    // Switched on for the running DTM by editing the service entries.
    rewrite("<CommonEntries Key=\"Service\" Value=\"4\"/>\r\n"
            "<CommonEntries Key=\"TraceFile\" Value=\"dtm.log\"/>\r\n");
    EXPECT_TRUE(main->SetCommunication(channel));
    EXPECT_TRUE(comm->traceEnabled());
    EXPECT_EQ(comm->traceFile(), (os::TraceFiles::folder() / "dtmcomm.log").string());
    EXPECT_EQ(main->Service(), ServiceType::performanceSupport);

    service("0");
    // With Service "0" the announcement alone is enough to switch the trace off; the release
    // itself need not have happened.
    EXPECT_TRUE(main->PrepareToReleaseCommunication());
    EXPECT_FALSE(comm->traceEnabled());
}

TEST_F(MainTest, SetCommunicationWithoutChannelAnswersFalse) {
    auto main = ready();
    EXPECT_FALSE(main->SetCommunication({}));
    EXPECT_TRUE(traced("HART DTM Main <-- IDtm_SetCommunication (pointer = 0)  Step 1.7 [TAG] False"));
    EXPECT_EQ(main->GetDeviceStatus(), ""); // the kernel state (5) says: no communication
    EXPECT_FALSE(script.called("GetDeviceStatus"));

    // The refused attempt leaves no trace in the state: a real channel is accepted afterwards, and
    // the status now comes from the parameter manager.
    EXPECT_TRUE(main->SetCommunication(channel));
    EXPECT_EQ(main->GetDeviceStatus(), "<status/>");
}

// There are two thresholds. From state 5 on, connecting, disconnecting, aborting and reading
// information reach the parameter manager. Reading, writing and executing need state 6, the state
// with communication. Below 5 nothing gets through, and the caller receives false or an empty
// text.
TEST_F(MainTest, DataAccessIsGatedByTheKernelState) {
    struct Case {
        int state;
        std::string connect;
        bool read;
        Calls reached;
    };
    const std::vector<Case> cases = {
        {2, "", false, {}},
        {5, "client-1", false, {"Connect", "Disconnect R", "AccessInformation R", "Abort R", "AccessExtendedInformation R"}},
        {6, "client-1", true,
         {"Connect", "ReadParameter R", "WriteParameter R", "ExecuteFunction R", "Disconnect R", "AccessInformation R",
          "Abort R", "AccessExtendedInformation R"}},
    };
    for (const auto& c : cases) {
        script.calls.clear();
        std::shared_ptr<Main> main;
        if (c.state == 2) {
            // Leaves out InitNew, which is how the DTM stays in state 2.
            main = Main::Create();
            main->Environment("TAG", container);
        } else {
            main = c.state == 5 ? ready() : online();
        }
        // Drops what the start-up logged, since the whole log is compared at the end of the round.
        script.calls.clear();
        EXPECT_EQ(main->Connect({}), c.connect) << c.state;
        EXPECT_EQ(main->ReadParameter("R", "1", "<Information/>"), c.read) << c.state;
        // Each under an id of its own: a second request under the id of one still running is refused.
        EXPECT_EQ(main->WriteParameter("R", "2", "<Access/>"), c.read) << c.state;
        EXPECT_EQ(main->ExecuteFunction("R", "3", "<Values/>"), c.read) << c.state;
        // Uses id 1 again while the first request is still open, because the double never answers.
        // In state 6 Main itself must refuse it, so the expected log holds "ReadParameter R" just
        // once.
        EXPECT_FALSE(main->ReadParameter("R", "1", "<Information/>")) << c.state << ": refused without its call";
        main->Disconnect("R");
        EXPECT_EQ(main->AccessInformation("R").empty(), c.state < 5) << c.state;
        main->Abort("R");
        EXPECT_EQ(main->AccessExtendedInformation("R", 0, 0).empty(), c.state < 5) << c.state;
        EXPECT_EQ(script.calls, c.reached) << c.state;
    }
}

// Both directions need a stream and a user level of at least 1. Level 0 is refused with a stream,
// and level 2 is refused without one.
TEST_F(MainTest, ExportAndImportPassTheDataSetThroughTheStream) {
    auto main = ready();
    struct Case {
        long userLevel;
        bool withStream;
        bool result;
    };
    for (const Case& c : {Case{0, true, false}, Case{2, false, false}, Case{1, true, true}, Case{3, true, true}}) {
        script.userLevel = c.userLevel;
        auto stream = std::make_shared<fdt::MemoryStream>();
        EXPECT_EQ(main->Export(c.withStream ? stream : nullptr), c.result) << c.userLevel;
        // The text is stored as UTF-16 with the low byte first and closed by a zero character: the
        // 8 letters of "exported" take 16 bytes and the end 2 more. A refused export must leave
        // the stream empty.
        const std::vector<uint8_t> expected =
            c.result ? std::vector<uint8_t>{'e', 0, 'x', 0, 'p', 0, 'o', 0, 'r', 0, 't', 0, 'e', 0, 'd', 0, 0, 0}
                     : std::vector<uint8_t>{};
        EXPECT_EQ(stream->bytes(), expected) << c.userLevel;

        script.calls.clear();
        // Takes the stream as Export left it, without a rewind here. The text has to arrive
        // without the closing zero, as the log entry is compared in full.
        EXPECT_EQ(main->Import(c.withStream ? stream : nullptr), c.result) << c.userLevel;
        EXPECT_EQ(script.called("Import exported"), c.result) << c.userLevel;
    }

    // Without the function catalogue (released) the user level cannot be asked: a failure.
    ASSERT_TRUE(main->PrepareToRelease());
    EXPECT_FALSE(main->Export(std::make_shared<fdt::MemoryStream>()));
    EXPECT_FALSE(main->Import(std::make_shared<fdt::MemoryStream>()));
}

// Main passes the user information to the kernel and overrules a refusal when service level 2 is
// set. The level counts wherever it occurs in the entry, so "1;2" behaves like "2".
TEST_F(MainTest, RefusedConfigIsAcceptedOnlyInTheAdministratorServiceMode) {
    struct Case {
        const char* service;
        std::string userInformation;
        bool result;
    };
    const std::string user = frame::UserInformation{4, "Ann", "Plant", false, false}.document();
    const std::vector<Case> cases = {
        {"1", "", false},              // the kernel refuses an empty user information
        {"2", "", true},
        {"1;2", "", true},
        {"1", "<FDT/>", false},        // a document that is no user information
        {"2", "<FDT/>", true},
        {"1", user, true},             // accepted by the kernel
    };
    for (const auto& c : cases) {
        service(c.service);
        testing::ResetTraceState();
        auto main = ready();
        EXPECT_EQ(main->Config(c.userInformation), c.result) << c.service << " " << c.userInformation;
    }
}

TEST_F(MainTest, LanguageChangeReloadsCommandDefinitionsOnlyForAnotherPrimaryLanguage) {
    auto main = ready();
    const long english = main->DtmKernel()->ResourceServer()->LanguageId();
    ASSERT_EQ(english, 9);
    // In a Windows language id the low ten bits are the primary language. 1033 is 1024 + 9, so it
    // is still language 9 and reloads nothing, whereas 7 is another language.
    for (const auto& [language, reload] : std::vector<std::pair<long, bool>>{{9, false}, {1033, false}, {7, true}}) {
        // Goes back to English in each round, because SetLanguage changed the language in the
        // round before and the comparison is made with the current one.
        main->DtmKernel()->ResourceServer()->SetLanguageId(english);
        script.calls.clear();
        EXPECT_TRUE(main->SetLanguage(language));
        EXPECT_EQ(script.called("ResetCommandDefinitions"), reload) << language;
    }
}

TEST_F(MainTest, ForwardedMembersReachTheKernelWithTheirTraceLines) {
    // Makes the steps of ready() one by one, so that the result and the trace lines of each call
    // can be checked and InitNew gets a device document.
    auto main = Main::Create();
    EXPECT_TRUE(main->Environment("TAG", container));
    EXPECT_TRUE(traced("Main-->IDtm_Environment --> Result -->  True"));
    EXPECT_TRUE(main->InitNew("<device/>"));
    EXPECT_TRUE(traced("HART DTM Main --> IDtm_InitNew [TAG] "));
    EXPECT_TRUE(traced("<device/>"));
    EXPECT_TRUE(traced("HART DTM Main <-- IDtm_InitNew [TAG] True"));
    EXPECT_EQ(main->DtmKernel()->State(), 5);

    // A second InitNew is refused by the kernel, and the refusal reaches the frame unchanged.
    EXPECT_FALSE(main->InitNew(""));
    EXPECT_TRUE(traced("HART DTM Main <-- IDtm_InitNew [TAG] False"));
    EXPECT_NE(main->GetFunctions("").find("<FunctionGroup "), std::string::npos);
    EXPECT_TRUE(main->PrivateDialogEnabled(true));
    EXPECT_TRUE(traced("HART DTM Main --> IDtm_PrivateDialogEnabled [TAG] True"));
    EXPECT_FALSE(main->UploadRequest("up-1", "")); // no communication: refused by the kernel
    EXPECT_TRUE(traced("HART DTM Main --> IDtmOnlineParameter_UploadRequest [TAG] InvokeId: [up-1] "));
    EXPECT_TRUE(main->GetInformation("").starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(main->OnUnlockDataSet("TAG", "Ann"));
    // The answer depends on the tag: another DTM's tag gives false. The call is traced all the
    // same, with tag and user joined by a hyphen.
    EXPECT_FALSE(main->OnUnlockDataSet("OTHER", "Ann"));
    EXPECT_TRUE(traced("HART DTM Main --> IFdtEvents_OnUnlockDataSet [TAG] OTHER-Ann"));
    EXPECT_TRUE(traced("HART DTM Main <-- IFdtEvents_OnUnlockDataSet [TAG] False"));
    EXPECT_TRUE(traced("Main --> IFdtEvents_OnUnlockDataSet --> End"));

    // The frame's data set is taken in, and then no longer counts as the frame's.
    auto manager = std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->CustomizedParameter());
    // Sets the flag by hand to put the manager in the situation in which its parameters came from
    // the frame. SetParameters must clear it.
    manager->bIsBDMParam = true;
    main->SetParameters("", "<FDT/>");
    EXPECT_FALSE(manager->bIsBDMParam);
}

TEST_F(MainTest, CommunicationEventsReachTheCommunicationObjectAndAbortTheParameterManager) {
    auto main = online();
    script.calls.clear();
    main->OnConnectResponse("c1", "<connected/>");
    main->OnTransactionResponse("t1", "<frame/>");
    main->OnAbort("ref");
    // An abort goes to the communication object with its reference first and then to the parameter
    // manager without one, as the bare "Abort" shows. The other two events stay with the
    // communication object.
    EXPECT_EQ(script.calls, (Calls{"Connected c1", "Transaction t1", "CommAbort ref", "Abort"}));
    EXPECT_TRUE(traced("IFdtCommunicationEvents_OnTransactionResponse ID=" + std::to_string(main->id()) + " [t1]"));
}

TEST_F(MainTest, GuiSupportAnswersFromTheFunctionCatalogueAndParameterManager) {
    auto main = ready();
    EXPECT_EQ(main->SystemTag(), "TAG");
    EXPECT_EQ(main->DtmKernel(), main->DtmKernel());
    // Levels 0 to 3 have a counterpart each. Anything outside, such as 7 or -1, becomes observer,
    // the lowest level, and not an error.
    for (const auto& [level, expected] : std::vector<std::pair<long, plinth::DTMUserLevel>>{
             {0, plinth::dtm_observer}, {1, plinth::dtm_operator}, {2, plinth::dtm_maintenance},
             {3, plinth::dtm_planningEngineer}, {7, plinth::dtm_observer}, {-1, plinth::dtm_observer}}) {
        script.userLevel = level;
        EXPECT_EQ(main->userLevel(), expected) << level;
    }
    // Main hands on levels 1 to 3 and replaces others by 0 before asking the function manager: 4
    // and -2 both come back as "level 0".
    for (const auto& [asked, passed] : std::vector<std::pair<long, long>>{{1, 1}, {3, 3}, {4, 0}, {-2, 0}, {0, 0}})
        EXPECT_EQ(main->TextForUserLevel(asked), "level " + std::to_string(passed));

    // An empty path is asked again; a known one is kept.
    const int asked = script.projectPathQuestions; // the device types and the parameter manager asked at start-up
    EXPECT_EQ(main->ProjectRelatedPath(), "");
    EXPECT_EQ(main->ProjectRelatedPath(), "");
    EXPECT_EQ(script.projectPathQuestions, asked + 2);
    script.projectRelatedPath = "C:\\Project\\DTM\\HART";
    EXPECT_EQ(main->ProjectRelatedPath(), "C:\\Project\\DTM\\HART");
    script.projectRelatedPath = "elsewhere";
    EXPECT_EQ(main->ProjectRelatedPath(), "C:\\Project\\DTM\\HART");
    // Two questions were answered with an empty path and the third with a real one. The fourth
    // call used the kept path, hence 3 and not 4.
    EXPECT_EQ(script.projectPathQuestions, asked + 3);

    // The parameter manager's device type, the generic one from start-up.
    ASSERT_NE(main->DeviceType(), nullptr);
    EXPECT_EQ(main->DeviceType()->name(), "-/-");
    main->ResetFunctions();
    // The log was not cleared in this test, so the comparison also shows that start-up and the
    // queries above logged nothing.
    EXPECT_EQ(script.calls, (Calls{"ResetFunctions", "ResetCommandDefinitions"}));
}

TEST_F(MainTest, PropertyBagsCarryTheKernelsDataSet) {
    // Declared outside the block, so the data outlives the first DTM and can be read by a second
    // one.
    plinth::PropertyBag bag;
    {
        auto main = ready();
        main->WriteProperties(bag);
        EXPECT_TRUE(traced("HART DTM Main --> Class_WriteProperties [TAG] "));
    }
    EXPECT_EQ(bag.ReadProperty(plinth::PlinthDtmMain::kDataSetProperty), "<DataSet/>");

    auto main = Main::Create();
    main->Environment("TAG", container);
    // Takes the place of InitNew: the data set from the bag is handed to the parameter manager,
    // and the kernel goes from state 2 to 5.
    main->ReadProperties(bag);
    EXPECT_TRUE(traced("HART DTM Main <-- Class_ReadProperties [TAG] "));
    EXPECT_TRUE(script.called("SetPersistentParameters <DataSet/>"));
    EXPECT_EQ(main->DtmKernel()->State(), 5);
}

} // namespace
} // namespace PandevDtm
