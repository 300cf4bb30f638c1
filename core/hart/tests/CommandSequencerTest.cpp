// The request queue: taking the next request for the device's revision, retries at the head,
// flushes, requests that lost their definition, and the building of one request.
#include "core/hart/CommandSequencer.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/tests/QueuedRequests.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "com/InstanceCount.h"
#include "fdt/VariableList.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using PandevCommand::fdt_first;
using PandevCommand::fdt_intermediate;
using PandevCommand::fdt_last;
using PandevCommand::fdt_only;
using test::Queued;
using test::request;

// Drains the queue through GetNextRequest itself, so a test compares the commands that survive the
// selection, in the order they would be sent, instead of reading the stored queue.
class RequestQueue : public test::SequencerDtm {
protected:
    // The commands GetNextRequest hands out until it has none.
    static std::vector<int> taken(CommandSequencer& sequencer) {
        // The loop ends on the first null. That works because GetNextRequest removes what it
        // returns and what it skips, so a queue holding nothing but unusable requests yields null
        // on the first call.
        std::vector<int> commands;
        while (const auto next = sequencer.GetNextRequest(kConnection))
            commands.push_back(next->commandNumber());
        return commands;
    }
};

// One sequencer serves every row, which works because each row drains its queue completely. The
// revision filter and the definition check are told apart by the rows: command 20 disappears at
// revision 5 but comes through at 6, while 77 and 78 fail even at 7 because no definition exists
// for them.
TEST_F(RequestQueue, TheNextRequestSkipsWhatTheRevisionLacksAndWhatHasNoDefinition) {
    const struct {
        const char* name;
        int16_t universalRevision;
        std::vector<int16_t> queue;
        std::vector<int> expected;
    } cases[] = {
        {"HART 5 lacks 20", 5, {0, 20, 3}, {0, 3}},
        {"HART 6 has 20", 6, {0, 20, 3}, {0, 20, 3}},
        {"HART 6 lacks 9, 8, 89, 90, 512 and 513", 6, {9, 8, 89, 90, 512, 513, 38}, {38}},
        {"HART 7 has them all", 7, {9, 8, 89, 90, 512, 513, 22}, {9, 8, 89, 90, 512, 513, 22}},
        {"no definitions", 7, {77, 78}, {}},
        {"an empty queue", 7, {}, {}},
    };
    auto main = open();
    const auto sequencer = this->sequencer(main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The revision belongs to the offline data set, not to the sequencer, so it can change
        // between rows without opening another DTM.
        offline(main)->GetInstanceofHARTVersion()->SetHARTVersion(c.universalRevision, 0);
        for (const int16_t command : c.queue)
            sequencer->AddRequest(request(command, 1900));
        EXPECT_EQ(taken(*sequencer), c.expected);
        // A skipped request that stayed queued would also leak into the next row. For {0, 20, 3}
        // at revision 5, two requests are returned and 20 is discarded on the way to 3.
        EXPECT_EQ(sequencer->Requests()->Count(), 0) << "what is taken or dropped leaves the queue";
    }
}

// Replacing the queue object, instead of editing it in place, is the rule checked here: whoever
// fetched Requests() earlier keeps a stable list, for AddRequestAsFirst as well as for
// FlushAllRequests.
TEST_F(RequestQueue, ARetryIsNextAgainAndANewQueueLeavesTheOldOneToItsHolder) {
    auto main = open();
    const auto sequencer = this->sequencer(main);
    for (const int16_t command : {0, 3, 12})
        sequencer->AddRequest(request(command, 1900));
    const auto sent = sequencer->GetNextRequest(kConnection);
    ASSERT_EQ(sent->commandNumber(), 0);
    // Each Queued value lists the command number, the first/last marking, the number that a frame
    // supplies (0 for these plain requests) and the invoking action's id. Command 0 is already
    // gone, since taking a request removes it.
    EXPECT_EQ(test::queued(*sequencer->Requests()), (std::vector<Queued>{{3, 0, 0, 1900}, {12, 0, 0, 1900}}));

    // Holding the pointer keeps the old queue alive for the comparison. It still lists 3 and 12
    // afterwards, while the sequencer's new queue lists 0, 3 and 12.
    const auto before = sequencer->Requests();
    sequencer->AddRequestAsFirst(sent);
    EXPECT_NE(sequencer->Requests(), before);
    EXPECT_EQ(before->Count(), 2) << "the old queue as it was";
    EXPECT_EQ(sequencer->GetNextRequest(kConnection), sent);

    // The requests of one invoke id leave as the parameter manager removes them: the queue is
    // flushed and the others are queued again from the old one.
    const auto held = sequencer->Requests();
    // Items count from 1, and command 0 has been taken again, so this marks command 3. Only 12 can
    // then remain after the refill below.
    held->Item(1)->invokeId("drop");
    sequencer->FlushAllRequests();
    EXPECT_EQ(sequencer->Requests()->Count(), 0);
    // Walking the held queue while AddRequest fills the sequencer's current one depends on the
    // flush having installed a new object. Had it emptied the shared one, this loop would find
    // nothing to keep.
    for (const auto& kept : *held) {
        if (kept->invokeId() != "drop")
            sequencer->AddRequest(kept);
    }
    EXPECT_EQ(test::queued(*sequencer->Requests()), (std::vector<Queued>{{12, 0, 0, 1900}}));
}

// Markings tell where a request stands within its action: first, intermediate, last, or only. The
// calls below either drop all requests of one action id or move a marking to the request that is
// now at the end.
TEST_F(RequestQueue, FlushesRemoveTheRequestsOfOneActionAndMarkingsFindTheirRequest) {
    auto main = open();
    const auto sequencer = this->sequencer(main);
    // With nothing queued there is no last entry to mark, so all three calls must return without
    // effect instead of reaching for one.
    sequencer->FlushRequestFor(1900);
    sequencer->MarkLastEntry(fdt_last);
    sequencer->SetNewLastEntryInOnlineEntriesFor(1900);
    EXPECT_EQ(sequencer->Requests()->Count(), 0) << "nothing to do on an empty queue";

    sequencer->AddRequest(request(0, 1900, fdt_first));
    sequencer->AddRequest(request(3, 1909, fdt_only));
    sequencer->AddRequest(request(12, 1900, fdt_intermediate));
    // The two requests of 1900 lie on either side of the one of 1909. Removal therefore goes by id
    // through the whole queue and does not stop at the first request of another action.
    sequencer->FlushRequestFor(1900);
    EXPECT_EQ(test::queued(*sequencer->Requests()), (std::vector<Queued>{{3, fdt_only, 0, 1909}}));

    sequencer->AddRequest(request(12, 1901, fdt_intermediate));
    sequencer->AddRequest(request(13, 1905, fdt_intermediate));
    // MarkLastEntry goes by position, not by action: it changes command 13, at the end of the
    // queue, from intermediate to only. The next call goes by id and turns the 12 of 1901 into
    // last. No request belongs to 1950, so that call changes nothing.
    sequencer->MarkLastEntry(fdt_only);
    sequencer->SetNewLastEntryInOnlineEntriesFor(1901);
    sequencer->SetNewLastEntryInOnlineEntriesFor(1950);
    EXPECT_EQ(test::queued(*sequencer->Requests()),
              (std::vector<Queued>{{3, fdt_only, 0, 1909}, {12, fdt_last, 0, 1901}, {13, fdt_only, 0, 1905}}));
}

// Dropping the request that carries an action's last marking would leave the action without an
// end, so the marking moves to the last request of the same action that is still there.
TEST_F(RequestQueue, RequestsThatLostTheirDefinitionGoAndTheirLastMarkingStaysWithTheAction) {
    auto main = open();
    const auto sequencer = this->sequencer(main);
    // 77 and 78 have no definition: the last requests of 1900 and 1909 are gone.
    sequencer->AddRequest(request(0, 1900, fdt_first));
    // With its 77 removed, this is the sole request left for 1909. It ends up as fdt_last, not
    // fdt_only: the removed marking is copied over the old fdt_first as it is.
    sequencer->AddRequest(request(3, 1909, fdt_first));
    sequencer->AddRequest(request(12, 1900, fdt_intermediate));
    sequencer->AddRequest(request(77, 1900, fdt_intermediate));
    sequencer->AddRequest(request(78, 1900, fdt_last));
    sequencer->AddRequest(request(77, 1909, fdt_last));
    // Nothing of 1912 is removed, so its intermediate marking must stay, although this request
    // ends the queue both before and after.
    sequencer->AddRequest(request(13, 1912, fdt_intermediate));

    const auto invalid = sequencer->GetInvalidRequests();
    EXPECT_EQ(test::queued(*invalid),
              (std::vector<Queued>{{77, fdt_intermediate, 0, 1900}, {78, fdt_last, 0, 1900}, {77, fdt_last, 0, 1909}}));
    EXPECT_EQ(sequencer->Requests()->Count(), 7) << "asking changes nothing";

    // For 1900 both 77 and 78 go, and the marking passes to 12, the nearest one left, while 0
    // keeps fdt_first.
    sequencer->RemoveInvalidRequests();
    EXPECT_EQ(test::queued(*sequencer->Requests()), (std::vector<Queued>{{0, fdt_first, 0, 1900},
                                                                         {3, fdt_last, 0, 1909},
                                                                         {12, fdt_last, 0, 1900},
                                                                         {13, fdt_intermediate, 0, 1912}}));
    // A null request counts as invalid, so callers can pass the result of a failed lookup without
    // a check of their own.
    EXPECT_FALSE(sequencer->IsValidRequest(nullptr));
}

// The packed request document of command 18 (tag, descriptor, date) as the sequencer builds it.
class OneRequest : public test::SequencerDtm {
protected:
    // The base set-up has to come first, because open() relies on what it prepares. The three
    // values give command 18 something to pack, so the documents compared later are not empty.
    void SetUp() override {
        SequencerDtm::SetUp();
        m_main = open();
        m_sequencer = sequencer(m_main);
        offline(m_main)->SetValueByName("TAG", "DATASET", fdt::fdt_packedAscii);
        // As an upload reads them: a date or a text never read is not written.
        offline(m_main)->SetValueByName("DATE", com::Variant(com::Date::fromParts(2024, 5, 6)), fdt::fdt_date);
        offline(m_main)->SetValueByName("DESCRIPTOR", "READ", fdt::fdt_packedAscii);
    }
    // The distinctive arguments fdt_last, 40 and 1905 are what the queued request must show again,
    // which proves they were carried over from the frame.
    GenericCommandManager::Command frame(int16_t command) {
        return parameters(m_main)->CommandGenerator()->GenericCommandFrame(command, "0", fdt_last, true, 40, true,
                                                                           false, 1905);
    }
    // The document of the request the call queued; empty when it queued none.
    std::string built(const std::string& reference, int16_t command, const std::shared_ptr<fdt::VariableList>& values,
                      bool lateBinding = false, const std::string& invokeId = {}) {
        // Flushing first makes a count of 1 mean that this very call queued a request. The queue
        // is fetched again after the build, because a flush replaces the queue object.
        m_sequencer->FlushAllRequests();
        m_sequencer->BuildGenericCommand(reference, frame(command), offline(m_main), values, lateBinding, invokeId);
        const auto& queue = *m_sequencer->Requests();
        return queue.Count() == 1 ? queue.Item(1)->requestDocument() : std::string();
    }

    // Both pointers are fixture members so that the last test can let go of them itself, in the
    // order it needs, before it counts instances.
    std::shared_ptr<Main> m_main;
    std::shared_ptr<CommandSequencer> m_sequencer;
};

// Four builds give three requests: the call with a null frame queues nothing. The two identical
// calls both stay in the queue, so equal requests are not merged.
TEST_F(OneRequest, TakesItsPlaceAndFlagsFromTheFrameAndItsIdFromTheCaller) {
    m_sequencer->BuildGenericCommand(kConnection, frame(3), offline(m_main), nullptr, false, "");
    m_sequencer->BuildGenericCommand(kConnection, frame(3), offline(m_main), nullptr, false, "");
    m_sequencer->BuildGenericCommand(kConnection, frame(3), parameters(m_main)->OnlineParameterListManager(), nullptr,
                                     false, "X");
    m_sequencer->BuildGenericCommand(kConnection, nullptr, offline(m_main), nullptr, false, "X");
    const auto& queue = *m_sequencer->Requests();
    ASSERT_EQ(queue.Count(), 3);
    EXPECT_EQ(test::queued(queue), (std::vector<Queued>(3, {3, fdt_last, 40, 1905})));
    const auto& request = *queue.Item(1);
    EXPECT_TRUE(request.cyclic());
    EXPECT_TRUE(request.generateErrorMessage());
    EXPECT_EQ(request.commandExtension(), "0");
    EXPECT_EQ(request.response(), commands(m_main)->GetCommand(3, "0")->Response());
    EXPECT_EQ(request.parameterList(), offline(m_main));
    // The parameter list is the one handed to the build, so a request aimed at the online list
    // refers to that list and not to the data set.
    EXPECT_EQ(queue.Item(3)->parameterList(), parameters(m_main)->OnlineParameterListManager());
    EXPECT_EQ(request.communicationReference(), "") << "set when it is sent";
    EXPECT_FALSE(request.callback());

    // An empty invoke id asks the sequencer for a fresh one, different for each request. A
    // non-empty id such as "X" is used unchanged, which lets a caller group its requests.
    EXPECT_FALSE(request.invokeId().empty());
    EXPECT_NE(queue.Item(2)->invokeId(), request.invokeId()) << "a new id each";
    EXPECT_EQ(queue.Item(3)->invokeId(), "X");
}

// The documents are compared with each other instead of with literal bytes. Equal strings mean
// that the same values were packed, wherever they came from.
TEST_F(OneRequest, ValuesComeFromTheGivenVariablesFirstAndTheDocumentLateOnlyForRequestFields) {
    const std::string fromDataSet = built(kConnection, 18, nullptr);
    ASSERT_NE(fromDataSet, "");
    // A given variable of the same name wins; the names it lacks come from the data set.
    auto given = std::make_shared<fdt::VariableList>();
    // The lower-case entry comes first in the list on purpose. If names were matched without
    // regard to case, LOWER would be packed and the comparison with the data set's GIVEN below
    // would fail.
    given->DtmVariables()->Add(CreateVariable("tag", fdt::fdt_packedAscii, "LOWER"));
    given->DtmVariables()->Add(CreateVariable("TAG", fdt::fdt_packedAscii, "GIVEN"));
    const std::string fromGiven = built(kConnection, 18, given);
    EXPECT_NE(fromGiven, fromDataSet);
    // Once the data set holds the same TAG, building without given variables must produce the same
    // document. This also shows that DESCRIPTOR and DATE, absent from the given list, were filled
    // from the data set.
    offline(m_main)->SetValueByName("TAG", "GIVEN", fdt::fdt_packedAscii);
    EXPECT_EQ(built(kConnection, 18, nullptr), fromGiven);
    EXPECT_EQ(built(kConnection, 18, std::make_shared<fdt::VariableList>()), fromGiven) << "an empty list";

    // This placeholder stands in the request where the packed document would be, to be resolved
    // later. It is used when late binding is asked for and the command has request fields. Command
    // 0 has none, so it is packed at once and then needs a connection like any other.
    const std::string lateBound(OnlineRequestEntry::kLateBinding);
    const struct {
        const char* name;
        const char* reference;
        int16_t command;
        bool lateBinding;
        bool queued;
        bool placeholder;
    } cases[] = {
        {"request fields, late", kConnection, 18, true, true, true},
        {"request fields, late, no connection", "", 18, true, true, true},
        {"no request fields: packed although late", kConnection, 0, true, true, false},
        {"no connection: nothing packed, nothing queued", "", 18, false, false, false},
        {"no connection and no request fields", "", 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = built(c.reference, c.command, nullptr, c.lateBinding);
        // built() returns an empty string when nothing was queued, so an empty document stands for
        // the missing request here.
        EXPECT_EQ(!document.empty(), c.queued);
        EXPECT_EQ(document == lateBound, c.placeholder);
    }
}

// The counts are taken while the fixture's own sequencer is alive but before any upload request
// exists. At the end there must therefore be one sequencer fewer and exactly as many requests as
// before.
TEST_F(OneRequest, TheParameterManagerCreatesOneSequencerThatLeavesNothingBehind) {
    const long sequencers = com::InstanceCount::of("CommandSequencer");
    const long requests = com::InstanceCount::of("OnlineRequestEntry");
    EXPECT_EQ(m_sequencer, parameters(m_main)->CommandSequencer());
    m_sequencer->BuildUploadCommands(kConnection);
    ASSERT_GT(m_sequencer->Requests()->Count(), 0);

    // Release lets go of the lists and the packer; the queue stays.
    m_sequencer->Release();
    EXPECT_GT(m_sequencer->Requests()->Count(), 0);
    // Building needs the lists that Release dropped, so the call has to fail in a way com::trap
    // can catch.
    EXPECT_TRUE(com::trap([&] { m_sequencer->BuildUploadCommands(kConnection); }));

    // The order matters: the test's sequencer pointer goes first, then the frame closes the DTM by
    // its tag, which still has to be read from m_main, and only then does m_main go. A pointer
    // kept here would hold the counts up.
    m_sequencer.reset();
    EXPECT_TRUE(m_frame->CloseDtm(m_main->systemTag(), false));
    m_main.reset();
    EXPECT_EQ(com::InstanceCount::of("CommandSequencer"), sequencers - 1);
    EXPECT_EQ(com::InstanceCount::of("OnlineRequestEntry"), requests);
}

} // namespace
} // namespace PandevDtm
