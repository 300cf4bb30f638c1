/*
 * Checks the writing tracer by its file and debugger lines, and the silent one by the absence of
 * both. The fixture points the file variable at the test folder, write() sends a Record through
 * the fdt::ITraceXml interface, and the tests compare the resulting text. Those comparisons are
 * mostly literal, so they fix the order of attributes as well as their values: reordering a layout
 * makes them fail. The tests outside the fixture cover creation by ProgId and CXML_Helper on its
 * own.
 */
#include "WireLog/CXML_Trace.h"

#include "WireLog/CXML_FDT.h"
#include "WireLog/CXML_Helper.h"
#include "WireLog/Registration.h"

#include "TraceBook/CXML_Trace.h"
#include "TraceBook/Registration.h"

#include "com/ClassRegistry.h"
#include "os/Environment.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace WireLog {
namespace {

constexpr const char* kProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";

// One record as the communication object passes it; the instance is always "HART-1", "Pandev".
struct Record {
    // The defaults describe the beginning of a successful transaction request, so {} is a complete
    // record. A case needs to list values only up to the last one that differs:
    // {fdt::fdtTrace_ConnectRequest} still has "I1" as its publisher.
    Record(fdt::FdtTrace_callingFunction callingFunction = fdt::fdtTrace_TransactionRequest,
           fdt::FdtTrace_begin_or_endTrace beginOrEnd = fdt::fdtTrace_beginTrace, std::string publisherInvokeId = "I1",
           std::string subscriberInvokeId = "", std::string description = "HARTComm_TransactionDevice",
           bool result = true, std::string errorDescription = "", std::string frame = "F")
        : callingFunction(callingFunction), beginOrEnd(beginOrEnd), publisherInvokeId(std::move(publisherInvokeId)),
          subscriberInvokeId(std::move(subscriberInvokeId)), description(std::move(description)), result(result),
          errorDescription(std::move(errorDescription)), frame(std::move(frame)) {}

    fdt::FdtTrace_callingFunction callingFunction;
    fdt::FdtTrace_begin_or_endTrace beginOrEnd;
    std::string publisherInvokeId;
    std::string subscriberInvokeId;
    std::string description;
    bool result;
    std::string errorDescription;
    std::string frame;
};

// Takes the interface, so that both writers can be given the same record. The protocol id goes
// along with every record; where it is missing from the XML, the writer left it out.
void write(fdt::ITraceXml& writer, const Record& r) {
    writer.Trace_Xml(r.callingFunction, r.beginOrEnd, "HART-1", "Pandev", r.publisherInvokeId, r.subscriberInvokeId,
                     r.description, "R", r.result, r.errorDescription, "2024-03-05T09:05:07.250", "HART Device",
                     r.frame, kProtocolId);
}

class WireLogTest : public ::testing::Test {
protected:
    // The member file is initialised before this body runs, although it is declared further down.
    // The variable belongs to the whole process, so setting it for each test also undoes what an
    // earlier test of this fixture changed.
    WireLogTest() { os::setEnv(CXML_Trace::kFileVariable, file.string()); }

    std::string fileText() const { return os::testing::TempFolder::read(file); }

    const std::filesystem::path file = testenv::folder().path() / "trace.txt";
    CXML_Trace writer;
};

// The text for a default Record. The empty subscriberInvokeId and errorDescription are present
// because they were put, and there is no protocolId because the step is not a connect request.
constexpr const char* kTransactionRecord =
    "<instanceTrace instanceId=\"HART-1\" instanceDesc=\"Pandev\">"
    "<TransactionRequestTrace publisherInvokeId=\"I1\" subscriberInvokeId=\"\" "
    "description=\"HARTComm_TransactionDevice\" commReff=\"R\" result=\"1\" errorDescription=\"\">"
    "<beginTrace timeStamp=\"2024-03-05T09:05:07.250\" senderId=\"HART Device\" frame=\"F\"/>"
    "</TransactionRequestTrace></instanceTrace>";

TEST_F(WireLogTest, AppendsEachRecordWithTwoEmptyLinesAndSendsItToTheDebugger) {
    write(writer, {});
    write(writer, {});
    const std::string record = kTransactionRecord;
    // Three line breaks follow each record: Trace_Xml adds two to the text and os::appendLine ends
    // the line with the third. On screen that makes two empty lines.
    EXPECT_EQ(fileText(), record + "\r\n\r\n\r\n" + record + "\r\n\r\n\r\n");
    EXPECT_TRUE(testenv::debugger().contains("FDT_WIRELOG::Pandev::" + record + "\r\n"));
}

TEST_F(WireLogTest, TheStepDecidesTheElementsAndWhereTheProtocolIdGoes) {
    // The name appears in the failure message, and xml is the bare record without the debugger
    // prefix or the line breaks of the file.
    struct Case {
        const char* name;
        Record record;
        std::string xml;
    };
    const Case cases[] = {
        {"connect request carries the protocol id",
         {fdt::fdtTrace_ConnectRequest, fdt::fdtTrace_beginTrace, "I1", "", "HARTComm_ConnectDevice"},
         "<instanceTrace instanceId=\"HART-1\" instanceDesc=\"Pandev\" protocolId=\"" + std::string(kProtocolId) +
             "\"><ConnectRequestTrace publisherInvokeId=\"I1\" subscriberInvokeId=\"\" "
             "description=\"HARTComm_ConnectDevice\" commReff=\"R\" result=\"1\" errorDescription=\"\">"
             "<beginTrace timeStamp=\"2024-03-05T09:05:07.250\" senderId=\"HART Device\" frame=\"F\"/>"
             "</ConnectRequestTrace></instanceTrace>"},
        {"a response ends with the receiver",
         {fdt::fdtTrace_ConnectResponse, fdt::fdtTrace_endTrace, "", "I1", "HART_OnConnectResponse"},
         "<instanceTrace instanceId=\"HART-1\" instanceDesc=\"Pandev\"><ConnectResponseTrace publisherInvokeId=\"\" "
         "subscriberInvokeId=\"I1\" description=\"HART_OnConnectResponse\" commReff=\"R\" result=\"1\" "
         "errorDescription=\"\"><endTrace timeStamp=\"2024-03-05T09:05:07.250\" receiverId=\"HART Device\" "
         "frame=\"F\"/></ConnectResponseTrace></instanceTrace>"},
        {"an undefined begin or end is an end; a failure is result 0",
         {fdt::fdtTrace_TransactionRequest, fdt::fdtTrace_begin_or_endTrace_Ndef, "I1", "",
          "HARTComm_TransactionDevice-FAILED!!!", false, "no channel"},
         "<instanceTrace instanceId=\"HART-1\" instanceDesc=\"Pandev\"><TransactionRequestTrace "
         "publisherInvokeId=\"I1\" subscriberInvokeId=\"\" description=\"HARTComm_TransactionDevice-FAILED!!!\" "
         "commReff=\"R\" result=\"0\" errorDescription=\"no channel\"><endTrace timeStamp=\"2024-03-05T09:05:07.250\" "
         "receiverId=\"HART Device\" frame=\"F\"/></TransactionRequestTrace></instanceTrace>"},
        {"an abort names no protocol",
         {fdt::fdtTrace_OnAbort, fdt::fdtTrace_endTrace, " ", " ", "HARTComm_OnAbort", true, "", " "},
         "<instanceTrace instanceId=\"HART-1\" instanceDesc=\"Pandev\"><OnAbortTrace publisherInvokeId=\" \" "
         "subscriberInvokeId=\" \" description=\"HARTComm_OnAbort\" commReff=\"R\" result=\"1\" "
         "errorDescription=\"\"><endTrace timeStamp=\"2024-03-05T09:05:07.250\" receiverId=\"HART Device\" "
         "frame=\" \"/></OnAbortTrace></instanceTrace>"},
        {"an undefined step leaves the record empty", {fdt::fdtTrace_callingFunction_Ndef}, ""},
    };
    // Grows with the cases, because all of them append to the same file. The undefined step adds
    // only its three line breaks, which shows that an empty record still leaves a trace.
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that the comparison below can demand exactly one line. The file
        // is not cleared.
        testenv::debugger().clear();
        write(writer, c.record);
        EXPECT_EQ(testenv::debugger().lines(), std::vector<std::string>{"FDT_WIRELOG::Pandev::" + c.xml + "\r\n"});
        expected += c.xml + "\r\n\r\n\r\n";
        EXPECT_EQ(fileText(), expected);
    }
}

TEST_F(WireLogTest, TheDebuggerLineOfAFrameWithLineBreaksIsOneLine) {
    Record record;
    // Mixes both kinds of line break with a tab and markup characters, each of which has to
    // survive inside an attribute value.
    record.frame = "<FDT>\r\n\t<Transaction/>\r\n</FDT>\n";
    write(writer, record);
    ASSERT_EQ(testenv::debugger().lines().size(), 1u);
    const std::string& line = testenv::debugger().lines().front();
    // The first line break found must be the closing pair, which starts two characters before the
    // end; an earlier one would split the record into several debugger lines.
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << line;
    // The file keeps the frame as it was: its line breaks are escaped in the attribute.
    EXPECT_NE(fileText().find("frame=\"&lt;FDT&gt;&#13;&#10;&#9;&lt;Transaction/&gt;&#13;&#10;&lt;/FDT&gt;&#10;\""),
              std::string::npos)
        << fileText();
}

TEST_F(WireLogTest, ARecordThatCannotBeWrittenIsLostWithoutADebuggerLine) {
    // The folder "missing" is never created, so the append fails while the record itself could be
    // built.
    os::setEnv(CXML_Trace::kFileVariable, (testenv::folder().path() / "missing" / "trace.txt").string());
    EXPECT_NO_THROW(write(writer, {}));
    EXPECT_TRUE(testenv::debugger().lines().empty());
    // The writer must not create the folder on its own to make the append succeed.
    EXPECT_FALSE(std::filesystem::exists(testenv::folder().path() / "missing"));
}

TEST_F(WireLogTest, TheFileIsTheFixedOneUnlessTheEnvironmentNamesAnother) {
    EXPECT_EQ(CXML_Trace::fileName(), file.string());
    // An empty variable counts the same as one that is not set, which the next two lines check
    // separately.
    os::setEnv(CXML_Trace::kFileVariable, "");
    EXPECT_EQ(CXML_Trace::fileName(), "C:\\trace.txt");
    os::unsetEnv(CXML_Trace::kFileVariable);
    EXPECT_EQ(CXML_Trace::fileName(), "C:\\trace.txt");
}

TEST_F(WireLogTest, TraceBookTakesTheSameRecordsAndWritesNothing) {
    // The fixture's writer stays unused here, so a file or debugger line could come only from the
    // silent one.
    TraceBook::CXML_Trace silent;
    write(silent, {});
    write(silent, {fdt::fdtTrace_ConnectRequest});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(testenv::debugger().lines().empty());
}

TEST(WireLog, BothWritersAreCreatedByProgId) {
    com::ClassRegistry registry;
    // Unqualified, this is WireLog's own function; the TraceBook one has the same name and needs
    // its namespace.
    registerClasses(registry);
    TraceBook::registerClasses(registry);
    EXPECT_TRUE(registry.createAs<fdt::ITraceXml>("WireLog.CXML_Trace"));
    EXPECT_TRUE(registry.createAs<fdt::ITraceXml>("TraceBook.CXML_Trace"));
    // The lower-case spelling shows that the registry ignores case in a ProgId. Asking for the
    // concrete class shows that the entry makes TraceBook's writer and not the one of the same
    // name in WireLog.
    EXPECT_TRUE(registry.createAs<TraceBook::CXML_Trace>("tracebook.cxml_trace"));
}

TEST(WireLog, TheWriterNeedsARootAndKeepsItsDocument) {
    CXML_Helper helper;
    std::string text = "before";
    // The null root is noticed only in storeRoot, where it raises inside the trap. The caller
    // therefore sees false and the schema message, not an exception.
    EXPECT_FALSE(helper.GenerateXML(text, nullptr));
    EXPECT_EQ(helper.errorString(), "The structure doesn't conform to FDTTraceSchema.xml");
    EXPECT_EQ(text, "before");

    // The root given first stays the writer's: a later one is not looked at.
    CXML_Helper writer;
    auto root = std::make_shared<CXML_FDT>();
    auto instance = std::make_shared<CXML_InstanceTrace>();
    // Neither a step nor a calling function is set, so the expected text has no child element, and
    // the attributes never put are missing from it.
    instance->instanceId("HART-1");
    root->XML_instanceTrace(instance);
    ASSERT_TRUE(writer.GenerateXML(text, root));
    EXPECT_EQ(text, "<instanceTrace instanceId=\"HART-1\"/>");
    // The root shares this object, so the change reaches the tree that the writer holds without
    // handing it over again.
    instance->instanceDesc("Pandev");
    // An empty root is passed on purpose: had the writer taken it, the instance would have no new
    // description to store. The text is that of the first child, so the second store did not add
    // another record behind the old one.
    ASSERT_TRUE(writer.GenerateXML(text, std::make_shared<CXML_FDT>()));
    EXPECT_EQ(text, "<instanceTrace instanceId=\"HART-1\" instanceDesc=\"Pandev\"/>");
}

} // namespace
} // namespace WireLog
