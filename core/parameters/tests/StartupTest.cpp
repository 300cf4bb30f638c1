// The parameter manager's start-up in DTMs the stand-in frame opens: the kernel's services and
// schemas, the HART communication, the default data set of a new instance, a saved data set
// (current, older or broken), the templates of the project folder, the write checks and the
// settings of the online engine.
#include "core/parameters/tests/InstalledDataSet.h"

#include "PandevComm/HARTComm.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/RegManagement.h"
#include "core/hart/GenericCommandManager.h"
#include "os/Files.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "os/WriteFaults.h"
#include "plinth/PropertyBag.h"
#include "xml/SchemaCache.h"

#include <cerrno>

namespace PandevDtm::test {
namespace {

namespace fs = std::filesystem;

// A communication kernel of another protocol.
struct OtherProtocol : PandevComm::HARTComm {
    // All else is inherited from HARTComm, so a start-up that judged a kernel by its class alone
    // would take this one; only this answer tells the two apart.
    std::string SupportedProtocol() override { return "00000000-0000-0000-0000-000000000000"; }
};

// What the start-up reads must be in place before open(): storeDataSet() and serviceEntries()
// prepare it, and a call after open() reaches only the next start. initParameter() is for the
// other case, a second start-up on a DTM that is already open and still holds its variables.
class Startup : public InstalledDataSet {
protected:
    // The data set the frame holds for the tag, as if saved before.
    void storeDataSet(const std::string& tag, const std::string& dataSet) {
        // The text goes into the bag unchecked, under the property the DTM reads at its load, so a
        // test can store a broken document as easily as a good one.
        plinth::PropertyBag bag;
        bag.WriteProperty(plinth::PlinthDtmMain::kDataSetProperty, dataSet);
        m_frame->store().save(tag, Main::ProgId, bag);
    }
    // The start-up run again with these communication kernels, as the kernel runs it.
    static void initParameter(const std::shared_ptr<Main>& main,
                              const std::vector<std::shared_ptr<plinth::Communication>>& kernels) {
        // Everything but the communication kernels comes from the DTM's own kernel, so a second
        // run differs from the first only in that list and in what the test changed in between.
        const auto kernel = main->DtmKernel();
        // The manager is handed weak pointers. A kernel made by a test must therefore be held by
        // the test itself for as long as the manager is expected to find it.
        parameters(main)->InitParameter(kernel->SystemTag(), kernel->FdtContainer(),
                                        std::vector<std::weak_ptr<plinth::Communication>>(kernels.begin(), kernels.end()),
                                        kernel->UserMessageService(), kernel->SchemaCache());
    }
    // A new service-entries file; the DTM reads it once a second has passed.
    void serviceEntries(const std::string& elements) {
        m_entries.entries(elements);
        // One millisecond more than the second, so the open() that follows already starts with the
        // new entries.
        testenv::loop().sleep(1001);
    }
    // Key and value go into the attributes unescaped, so they must hold no quotes, ampersands or
    // angle brackets. The line end lets several entries be joined with +.
    static std::string entry(std::string_view key, std::string_view value) {
        return "<CommonEntries Key=\"" + std::string(key) + "\" Value=\"" + std::string(value) + "\"/>\r\n";
    }
};

// Nothing is stored for the tag, so the start-up has to build the data set itself. The test pins
// what it then holds, value by value and type by type, since later data sets are compared with
// these defaults.
TEST_F(Startup, ANewInstanceRegistersTheSchemasAndGetsTheDefaultDataSet) {
    const auto main = open();
    const auto manager = parameters(main);
    for (const char* schema : ParameterManager::kSchemaFiles)
        EXPECT_TRUE(main->DtmKernel()->SchemaCache()->HasSchema(schema)) << schema;
    // The loop above takes its names from the same array and would not notice a list that had lost
    // an entry at either end; the first and the last name are therefore spelled out.
    EXPECT_STREQ(ParameterManager::kSchemaFiles[0], "PandevCommandSchema.xml");
    EXPECT_STREQ(std::end(ParameterManager::kSchemaFiles)[-1], "HARTCommonTablesSchema.xml");
    // The first state tells where the data set came from: 1 after the default was built, 4 after
    // one was loaded or handed in. The tests below rely on the same two numbers.
    EXPECT_EQ(states(main).first, 1);
    EXPECT_TRUE(manager->Generic());
    EXPECT_EQ(manager->communication(), main->DtmCommunicationKernels().front());

    auto& list = *offline(main);
    struct Value {
        const char* name;
        const char* text;
        fdt::Fdt_dataType type;
    };
    const Value values[] = {
        {"TAG", "-/-", fdt::fdt_packedAscii},       {"XFER_FNCT_CODE", "-1", fdt::fdt_byte},
        {"DEV_VAR_CODE_SLOT0", "243", fdt::fdt_unsigned}, {"DEV_VAR_CODE_SLOT6", "249", fdt::fdt_unsigned},
        {"DEV_VAR_CODE_SLOT7", "0", fdt::fdt_unsigned},   {"NUMBER_RQUEST_PREAM", "8", fdt::fdt_byte},
        {"POLL_ADDR", "0", fdt::fdt_byte},          {"ZEB_DTM_REVISION", "5.2.1.0", fdt::fdt_ascii},
        {"ZEB_COMMENT", "T1642", fdt::fdt_ascii},   {"UNIV_CMD_REV", "0", fdt::fdt_byte},
        {"LOWER_SENSOR_LIMIT", "0", fdt::fdt_float},
    };
    // CStr makes one text of every kind of value, so a byte 8 and a text "8" would compare equal
    // here; the type is checked separately for that reason.
    for (const auto& value : values) {
        EXPECT_EQ(com::CStr(list.GetValueByName(value.name)), value.text) << value.name;
        EXPECT_EQ(list.GetTypeByName(value.name), value.type) << value.name;
    }
    // Slots 1 to 5 go on counting from slot 0: slot 1 holds 244 and slot 5 holds 248, which leads
    // to the 249 of slot 6 in the table. Slot 7 breaks the row with 0.
    for (int slot = 1; slot < 6; ++slot)
        EXPECT_EQ(com::CStr(list.GetValueByName("DEV_VAR_CODE_SLOT" + std::to_string(slot))), std::to_string(243 + slot));
    EXPECT_EQ(list.GetVariableByName("HART_READ_ONLY_MODE"), nullptr) << "no parent was checked yet";
    // No manual lies in the Doc folder, so the link stops at the folder with its closing
    // backslash; the next test adds the manual and gets the full file name.
    EXPECT_EQ(com::CStr(list.GetValueByName("ZEB_DOCUMENT_LINK")), root().path().string() + "\\Doc\\");
}

TEST_F(Startup, TheDefaultDataSetLinksTheManualAndTakesThePreambleCount) {
    // The manual and the entry must both exist before open(), because the link and the preamble
    // count are settled while the default data set is built. The count of 5 then replaces the
    // usual 8.
    root().write("Doc/Corvane Kestrin_DTM.pdf", "manual");
    serviceEntries(entry("PreambleCount", "5"));
    const auto main = open();
    auto& list = *offline(main);
    EXPECT_EQ(com::CStr(list.GetValueByName("ZEB_DOCUMENT_LINK")),
              root().path().string() + "\\Doc\\Corvane Kestrin_DTM.pdf");
    EXPECT_EQ(com::CStr(list.GetValueByName("NUMBER_RQUEST_PREAM")), "5");
}

TEST_F(Startup, InstancesOfOneTypeShareTheDefaultDocumentYetEachKeepsItsOwn) {
    // A cancel before anything was handed out: GetParameters answers the default document, with
    // the version of this instance's own data set.
    const auto defaultDocument = [](const std::shared_ptr<Main>& main) {
        parameters(main)->CancelOnline("");
        // The version in the answer belongs to the instance's own data set, so it is taken out
        // before texts of different instances are compared.
        return unversioned(parameters(main)->GetParameters("", ""));
    };
    const auto first = open("HART-1");
    const auto second = open("HART-2");
    const std::string shared = defaultDocument(first);
    // Without this check two answers lacking any content would also be equal, and the comparisons
    // below would prove nothing.
    ASSERT_NE(shared.find("MESSAGE"), std::string::npos);
    EXPECT_EQ(defaultDocument(second), shared);

    // The first builds its default anew with a value of its own.
    offline(first)->SetValueByName("DAMP_VALUE", com::Variant(2.5), fdt::fdt_float);
    // The second start-up builds the default from the variables the instance holds now, so the 2.5
    // set above enters its text. Setting the value alone is not what this test is about; the
    // rebuild is.
    initParameter(first, first->DtmCommunicationKernels());
    const std::string own = defaultDocument(first);
    ASSERT_NE(own, shared);
    EXPECT_NE(own.find("2.5"), std::string::npos);
    // An instance already open and one opened only now must both still get the shared text: the
    // rebuild of the first may neither change it nor take its place for newcomers.
    EXPECT_EQ(defaultDocument(second), shared);
    EXPECT_EQ(defaultDocument(open("HART-3")), shared);
}

// An instance that shares the default text makes none of its variables; one that builds its own
// with a value of its own leaves the shared text to the instances still to come.
TEST_F(Startup, ANewInstanceSharesTheDefaultTextWithoutMakingItsVariables) {
    const auto first = open("HART-1");
    // Counted with the first instance already open, so that whatever is made once for all
    // instances is not charged to the second; the difference is what one more sharing instance
    // costs.
    long before = com::Object::liveCount();
    const auto second = open("HART-2");
    const long sharing = com::Object::liveCount() - before;
    offline(first)->SetValueByName("DAMP_VALUE", com::Variant(2.5), fdt::fdt_float);
    initParameter(first, first->DtmCommunicationKernels());
    before = com::Object::liveCount();
    const auto third = open("HART-3");
    // The third opens after the first went its own way, and must cost exactly as many objects as
    // the second did. A higher number would mean that the rebuild had cost the others the shared
    // text.
    EXPECT_EQ(com::Object::liveCount() - before, sharing);
    // The bound grows with the list: with 100 variables, a sharing instance has to stay below 300
    // objects in all.
    EXPECT_LT(sharing, 3 * offline(first)->variables()->Parameter()->Count()) << "fewer than three objects a variable";
}

TEST_F(Startup, TheLastHartCommunicationIsKeptAndWithoutOneNoDataSetIsTouched) {
    const auto main = open();
    const auto manager = parameters(main);
    const auto first = std::make_shared<PandevComm::HARTComm>();
    const auto last = std::make_shared<PandevComm::HARTComm>();
    const auto other = std::make_shared<OtherProtocol>();
    // A foreign kernel stands between two HART ones, and the later HART kernel wins over the
    // earlier. That the foreign one is really passed over shows only in the run further down,
    // where it is alone.
    initParameter(main, {first, other, last});
    EXPECT_EQ(manager->communication(), last);

    offline(main)->SetValueByName("TAG", com::Variant("kept"), fdt::fdt_packedAscii);
    // The document names the tag "handed in" and is accepted, which sets the state to 4. It then
    // waits for a start-up, so TAG would change if the next run got as far as loading it.
    manager->SetPersistentParameters(dataSetDocument({}, "handed in"));
    initParameter(main, {other});
    // A run that finds no HART kernel leaves the one from the earlier run in place instead of
    // clearing it.
    EXPECT_EQ(manager->communication(), last);
    EXPECT_EQ(notices("Error [HART-1]: T1626"), 1);
    EXPECT_EQ(manager->GetErrorMessage(), "T1626");
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("TAG")), "kept");
    EXPECT_EQ(states(main).first, 4) << "as SetPersistentParameters left it";
}

TEST_F(Startup, ASavedDataSetReopensAsLoaded) {
    auto main = open();
    offline(main)->SetValueByName("TAG", com::Variant("PT-100"), fdt::fdt_packedAscii);
    // Closing is the step that puts the changed TAG into the frame's store. The pointer is then
    // let go, so the values read after the second open() can come only from the stored data set.
    ASSERT_TRUE(m_frame->CloseDtm("HART-1"));
    main.reset();

    main = open();
    EXPECT_EQ(states(main).first, 4);
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("TAG")), "PT-100");
    // A saved default names no device type, so the manager stays generic after the load, unlike
    // with the identified data sets further down.
    EXPECT_TRUE(parameters(main)->Generic());
    EXPECT_EQ(notices("Opened [HART-1] PandevDtm.Main (saved data set)"), 1);
}

// A stored data set that cannot be read is refused at the load with its cause: going on with the
// default would replace it at the next save, so the DTM stays unopened and the file as it was.
TEST_F(Startup, ABrokenStoredDataSetIsRefusedAtTheLoadWithItsCauseAndStaysStored) {
    struct Case {
        const char* dataSet;
        const char* cause;
    };
    // The first document is well-formed and fails on the value of one attribute, which the message
    // must name; the other two already fail as XML.
    const Case cases[] = {
        {"<FDT xmlns=\"x-schema:DTMParameterSchema.xml\"><DataSet dataSetState=\"many\"/></FDT>", "dataSetState"},
        {"<FDT><DataSet", ""},
        {"not a document", ""},
    };
    const std::string refused = "ReadProperties: The data set cannot be read: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSet);
        storeDataSet("HART-1", c.dataSet);
        const std::string stored = readText(m_frame->store().fileOf("HART-1"));
        // The second attempt shows that a refused load leaves nothing behind that would let the
        // next one through, such as a default stored under the tag.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto failure = com::trap([&] { open(); });
            ASSERT_TRUE(failure) << "the load is refused, every time";
            // rfind with position 0 looks for the text at the very start only, so this is a test
            // for the prefix.
            EXPECT_EQ(failure->description().rfind(refused, 0), 0u) << failure->description();
            EXPECT_GT(failure->description().size(), refused.size()) << "the cause is named";
            EXPECT_NE(failure->description().find(c.cause), std::string::npos) << failure->description();
        }
        // The file is compared as a whole, and the property is then read back through the store,
        // so neither a rewrite with the same value nor a lost property goes unnoticed.
        EXPECT_EQ(readText(m_frame->store().fileOf("HART-1")), stored);
        const auto bag = m_frame->store().load("HART-1");
        ASSERT_TRUE(bag);
        EXPECT_EQ(bag->ReadProperty(plinth::PlinthDtmMain::kDataSetProperty), c.dataSet);
    }
    EXPECT_EQ(notices("Opened [HART-1]"), 0);
}

// Handed to the parameter manager directly, a broken data set is refused with its cause, leaves
// the states as they were, and nothing of it waits for the next start-up: that builds the default.
TEST_F(Startup, ABrokenDataSetIsRefusedAndLeavesNothingForTheNextStart) {
    const auto main = open();
    const auto manager = parameters(main);
    const auto before = states(main);
    // Here the refusal is a false return with the cause in GetErrorMessage(), not an exception as
    // at the load; the text also lacks the "ReadProperties: " in front.
    EXPECT_FALSE(manager->SetPersistentParameters("<FDT><DataSet"));
    const std::string refused = "The data set cannot be read: ";
    EXPECT_EQ(manager->GetErrorMessage().rfind(refused, 0), 0u) << manager->GetErrorMessage();
    EXPECT_GT(manager->GetErrorMessage().size(), refused.size()) << "the cause is named";
    EXPECT_EQ(states(main), before);

    // State 1 and the tag "-/-" can only come from a newly built default, so no part of the
    // refused text was kept for this run.
    initParameter(main, main->DtmCommunicationKernels());
    EXPECT_EQ(states(main).first, 1);
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("TAG")), "-/-");
}

TEST_F(Startup, AnOlderDataSetLoadsUnderTheCurrentNames) {
    // The value is moved, not copied: 26 is found under MFR_ID afterwards, and the old name is
    // gone from the list.
    storeDataSet("HART-1", dataSetDocument({CreateVariable("MANUFACTURER_CODE", fdt::fdt_byte, com::Variant(26)),
                                            CreateVariable("DTM_REVISION", fdt::fdt_ascii, com::Variant("2.0"))},
                                           "TT-7"));
    const auto main = open();
    auto& list = *offline(main);
    EXPECT_EQ(com::CStr(list.GetValueByName("MFR_ID")), "26");
    EXPECT_EQ(list.GetVariableByName("MANUFACTURER_CODE"), nullptr);
    EXPECT_EQ(com::CStr(list.GetValueByName("TAG")), "TT-7");
    EXPECT_EQ(states(main).first, 4);
}

// The document's 12/34 is only the fallback. A non-zero MFR_DEVICE_TYP replaces the 34; a non-zero
// MFR_ID replaces the 12, except at UNIV_CMD_REV 7, where MFR_ID_CODE counts. So 26, 0 and
// revision 7 give 250 from the code and 34 from the document.
TEST_F(Startup, TheCommandDefinitionsOfALoadedDataSetFollowItsIdentity) {
    struct Case {
        const char* name;
        int manufacturer; // MFR_ID
        int deviceType;   // MFR_DEVICE_TYP
        int revision;     // UNIV_CMD_REV
        int16_t expectedManufacturer;
        int16_t expectedDeviceType;
    };
    // The data set's device type is 12/34; MFR_ID_CODE is 250.
    const Case cases[] = {
        {"identified", 26, 7, 5, 26, 7},
        {"identified, revision 7", 26, 7, 7, 250, 7},
        {"never identified", 0, 0, 5, 12, 34},
        {"never identified, revision 7", 26, 0, 7, 250, 34},
    };
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a tag of its own, so no case meets the data set or the instance of the one
        // before.
        const std::string tag = "HART-" + std::to_string(++opened);
        storeDataSet(tag, dataSetDocument({CreateVariable("MFR_ID", fdt::fdt_byte, com::Variant(c.manufacturer)),
                                           CreateVariable("MFR_DEVICE_TYP", fdt::fdt_byte, com::Variant(c.deviceType)),
                                           CreateVariable("MFR_ID_CODE", fdt::fdt_unsigned, com::Variant(250)),
                                           CreateVariable("UNIV_CMD_REV", fdt::fdt_byte, com::Variant(c.revision)),
                                           CreateVariable("ZEB_DTM_REVISION", fdt::fdt_ascii, com::Variant("5.2.1.0"))},
                                          "", 12, 34));
        const auto main = open(tag);
        const auto definitions = parameters(main)->GenericCommandManager();
        EXPECT_EQ(definitions->ManufacturerID(), c.expectedManufacturer);
        EXPECT_EQ(definitions->DeviceTypeID(), c.expectedDeviceType);
        EXPECT_FALSE(parameters(main)->Generic());
    }
}

// A stored data set names its device type by its values: typed before they are stored, the
// list meets them with the type's definitions, follows the definition every instance of the
// type shares, and makes only the variables whose values differ from it.
TEST_F(Startup, ADataSetReopensUnderTheSharedDefinitionOfItsDeviceType) {
    // The definition must lie in the project folder before the first open(). Its 38 and 70 are the
    // type both data sets name, and OWN_LEVEL and OWN_UNIT are declared here so that the test can
    // tell this definition from the general one.
    root().write(projectFolder() / DeviceXmlFileNameWithoutRevision(38, 70, 9, CommandDefinitionKind),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                 "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                 "<HARTCommand commandNumber=\"130\" commandExtension=\"\" commandType=\"read\">"
                 "<Request/><Response><ParameterName name=\"OWN_LEVEL\"/><ParameterName name=\"OWN_UNIT\"/>"
                 "</Response></HARTCommand>"
                 "<CmdParameter fdt:id=\"ID_L\" fdt:dataType=\"float\" size=\"4\" persistent=\"1\">"
                 "<ParameterName name=\"OWN_LEVEL\"/></CmdParameter>"
                 "<CmdParameter fdt:id=\"ID_U\" fdt:dataType=\"byte\" size=\"1\" persistent=\"1\">"
                 "<ParameterName name=\"OWN_UNIT\"/></CmdParameter></FDT>");
    std::vector<std::shared_ptr<Main>> opened;
    for (const char* tag : {"HART-1", "HART-2"}) {
        // The two own parameters differ on purpose: 2.5 departs from the definition's default,
        // while 0 equals it. Only the first should need a variable.
        storeDataSet(tag, dataSetDocument({CreateVariable("MFR_ID", fdt::fdt_byte, com::Variant(38)),
                                           CreateVariable("MFR_DEVICE_TYP", fdt::fdt_byte, com::Variant(70)),
                                           CreateVariable("UNIV_CMD_REV", fdt::fdt_byte, com::Variant(5)),
                                           CreateVariable("OWN_LEVEL", fdt::fdt_float, com::Variant(2.5)),
                                           CreateVariable("OWN_UNIT", fdt::fdt_byte, com::Variant(0))},
                                          tag, 38, 70));
        // Both instances are kept alive, so the definitions compared below are in use at the same
        // time.
        opened.push_back(open(tag));
    }
    const auto first = offline(opened[0])->NonInternalShapes();
    ASSERT_NE(first.definition, nullptr) << "the list built a definition of its own";
    // This compares identity, not content: two equal definitions built separately would fail.
    EXPECT_EQ(offline(opened[1])->NonInternalShapes().definition, first.definition);
    std::vector<std::string> made;
    for (const auto& [variable, position] : first.variables) {
        // An empty variable marks a position where the instance simply follows the definition. The
        // position is the index into the definition's variables, which is where the name has to
        // come from.
        if (variable)
            made.push_back(first.definition->variables()[position].name);
    }
    EXPECT_TRUE(std::find(made.begin(), made.end(), "OWN_LEVEL") != made.end());
    EXPECT_TRUE(std::find(made.begin(), made.end(), "OWN_UNIT") == made.end()) << "it holds the default";
    // Of 100 positions, for example, at most 49 may have a variable of their own.
    EXPECT_LT(made.size(), first.variables.size() / 2);

    // What was stored reads back as before, and the commands are the data set's type's.
    auto& list = *offline(opened[0]);
    EXPECT_EQ(com::CDbl(list.GetValueByName("OWN_LEVEL")), 2.5);
    EXPECT_EQ(list.GetTypeByName("OWN_LEVEL"), fdt::fdt_float);
    EXPECT_EQ(com::CStr(list.GetValueByName("TAG")), "HART-1");
    EXPECT_EQ(states(opened[0]).first, 4);
    const auto commands = parameters(opened[0])->GenericCommandManager();
    EXPECT_EQ(commands->ManufacturerID(), 38);
    EXPECT_EQ(commands->DeviceTypeID(), 70);
    // Command 130 is the one the file above declares, so finding it shows that the commands were
    // read from there.
    EXPECT_NE(commands->GetCommand(130, ""), nullptr);
}

TEST_F(Startup, RetriesAndWaitsComeFromTheServiceEntry) {
    struct Case {
        const char* entries;
        int16_t retries;
        float wait;
        bool alwaysDisconnect;
    };
    // The first number gives the retries and the third the wait, so "2;4;0.5;0.1" yields 2 and
    // 0.5. The entry counts as a whole or not at all: with a number missing or unreadable, both
    // settings go back to 3 and 1.0, even where the 0.5 could be read.
    const Case cases[] = {
        {"", 3, 1.0F, false},
        {"<CommonEntries Key=\"RetriesAndTimeouts\" Value=\"2;4;0.5;0.1\"/>"
         "<CommonEntries Key=\"AlwaysDisconnect\" Value=\"1\"/>",
         2, 0.5F, true},
        {"<CommonEntries Key=\"RetriesAndTimeouts\" Value=\"2;4;0.5\"/>", 3, 1.0F, false},
        {"<CommonEntries Key=\"RetriesAndTimeouts\" Value=\"x;4;0.5;0.1\"/>"
         "<CommonEntries Key=\"AlwaysDisconnect\" Value=\"0\"/>",
         3, 1.0F, false},
    };
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        serviceEntries(c.entries);
        // The settings are taken at the start-up, so every case opens a new instance after its
        // entries are in place.
        const auto manager = parameters(open("HART-" + std::to_string(++opened)));
        EXPECT_EQ(manager->maxRetries(), c.retries);
        EXPECT_FLOAT_EQ(manager->retryWaitSeconds(), c.wait);
        EXPECT_EQ(manager->alwaysDisconnect(), c.alwaysDisconnect);
    }
}

TEST_F(Startup, TemplatesReachTheProjectFolderOnceAndKeepWhatIsThere) {
    // The mix shows the choice by name: xapp.xml ends in "app.xml" and is copied, application.xml
    // merely begins with "app" and is not.
    for (const char* name : {"xapp.xml", "application.xml", "12_34_CMD.XML", "12_34_dgn.xml", "notes.txt"})
        root().write(fs::path("Templates") / name, std::string("template ") + name);
    // The same name as one of the templates but other content, so a copy that overwrote it would
    // show at once.
    root().write(fs::path("project") / "DTM" / "HART" / "12_34_CMD.XML", "edited");
    // TemplateInit 0 asks for the copy. Afterwards the start-up records 1 and the folder it copied
    // to, which is what keeps the next start from copying again.
    serviceEntries(entry("TemplateInit", "0") + entry("LibraryPath", ""));
    open();

    const auto project = projectFolder();
    EXPECT_TRUE(os::fileExists(project / "xapp.xml"));
    EXPECT_TRUE(os::fileExists(project / "12_34_dgn.xml"));
    EXPECT_FALSE(os::fileExists(project / "application.xml"));
    EXPECT_FALSE(os::fileExists(project / "notes.txt"));
    EXPECT_EQ(readText(project / "12_34_CMD.XML"), "edited");
    // The entries are read anew only after a second, so asking earlier could still give the values
    // from before the start.
    testenv::loop().sleep(1001);
    EXPECT_EQ(GetServiceEntry("TemplateInit"), "1");
    EXPECT_EQ(GetServiceEntry("LibraryPath"), projectRelatedPath());
}

TEST_F(Startup, TemplatesAreCopiedAgainOnlyIntoAnotherProjectFolder) {
    root().write(fs::path("Templates") / "a_app.xml", "template");
    struct Case {
        const char* libraryPath; // as recorded before the start
        bool copied;
    };
    // A named string, because the table below keeps only a pointer into it.
    const std::string project = projectRelatedPath();
    // TemplateInit is 1 in both cases, so the recorded folder alone decides: the same one means
    // the templates are there, another one means they have to be copied.
    const Case cases[] = {{project.c_str(), false}, {"elsewhere", true}};
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.libraryPath);
        // Each case has to begin without the file, whatever the order of the table; a copy left
        // from an earlier case would look like one made now.
        if (os::fileExists(projectFolder() / "a_app.xml"))
            os::deleteFile(projectFolder() / "a_app.xml");
        serviceEntries(entry("TemplateInit", "1") + entry("LibraryPath", c.libraryPath));
        open("HART-" + std::to_string(++opened));
        EXPECT_EQ(os::fileExists(projectFolder() / "a_app.xml"), c.copied);
    }
}

TEST_F(Startup, MissingTemplatesAreReportedAndTriedAgainNextTime) {
    // The recorded folder differs, so a copy is due, but this test puts no templates in place for
    // it.
    serviceEntries(entry("TemplateInit", "1") + entry("LibraryPath", "elsewhere"));
    open();
    const std::string text = "T1903 \r\n" + projectRelatedPath() + "\r\nend";
    EXPECT_EQ(notices("Error [HART-1]: " + text), 1);
    // The frame prints a message on one line.
    EXPECT_EQ(notices("Message [HART-1]: T1903 " + projectRelatedPath() + " end"), 1);
    testenv::loop().sleep(1001);
    // The 1 from before is taken back to 0, which makes the next start try the copy again.
    EXPECT_EQ(GetServiceEntry("TemplateInit"), "0");
}

TEST_F(Startup, WithoutTemplateInitNothingIsCopied) {
    // The template is there and could be copied, so its absence from the project folder is due to
    // the entry and not to a lack of files.
    root().write(fs::path("Templates") / "a_app.xml", "template");
    open();
    EXPECT_FALSE(os::fileExists(projectFolder() / "a_app.xml"));
}

// A project folder the user may write that takes nothing (a full disk, stood in for by a failing
// write) is said with the system's cause; one that may not be written is said as the write check
// says it.
TEST_F(Startup, AProjectFolderThatTakesNothingIsSaidInTheSystemsWords) {
    const auto main = open();
    // Each report begins with the bracket that closes the folder's path in the message put
    // together below.
    const struct {
        const char* what;
        int error;
        std::string report;
    } cases[] = {
        {"a full disk", ENOSPC, ") cannot be written: No space left on device"},
        {"no write access", EACCES, ") has no write access!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set only after open(), so the failure meets the repeated start-up and not the opening;
        // each case sets its own error again.
        os::WriteFaults::failAt(os::WriteFaults::Step::Write, 1, c.error);
        // No communication kernel is passed at all, and the folder is still checked and reported.
        initParameter(main, {});
        EXPECT_EQ(notices("Error [HART-1]: Error Message InitParameters: Project Related Path (" + projectRelatedPath() +
                          c.report),
                  1);
    }
}

TEST_F(Startup, WriteChecksLeaveNothingBehind) {
    const auto manager = parameters(open());
    EXPECT_TRUE(manager->CheckWriteOnPath(root().path().string()));
    EXPECT_FALSE(os::fileExists(root().path() / "tmpDTM.tst"));
    EXPECT_FALSE(manager->CheckWriteOnPath((root().path() / "missing").string()));
    EXPECT_FALSE(os::folderExists(root().path() / "missing")) << "the check creates no folder";
    // A full disk lets the probe be made but not written: it goes all the same.
    os::WriteFaults::failAt(os::WriteFaults::Step::Write, 1, ENOSPC);
    EXPECT_FALSE(manager->CheckWriteOnPath(root().path().string()));
    // The fault is taken away before the next checks, which have to write for real.
    os::WriteFaults::clear();
    EXPECT_FALSE(os::fileExists(root().path() / "tmpDTM.tst")) << "the probe of a full disk stays";

    // The order matters: the first round finds no DTM folder and has to create it, the second
    // works on what the first left. Unlike CheckWriteOnPath(), this check makes the folders it
    // needs, and only its probe file must be gone afterwards.
    for (bool dtmFolderThere : {false, true}) {
        SCOPED_TRACE(dtmFolderThere);
        EXPECT_EQ(os::folderExists(root().path() / "bin" / "DTM"), dtmFolderThere);
        EXPECT_TRUE(manager->CheckWriteOnAppPath());
        EXPECT_TRUE(os::folderExists(root().path() / "bin" / "DTM" / "HART"));
        EXPECT_FALSE(os::fileExists(root().path() / "bin" / "DTM" / "HART" / "tmpDTM.tst"));
    }
}

} // namespace
} // namespace PandevDtm::test
