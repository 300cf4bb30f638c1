// The services the kernel hands out: deferred calls, invoke ids, user messages.
#include "plinth/DeferredCallQueue.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/UserMessageService.h"
#include "plinth/UserMessageSink.h"
#include "support/ProcessWideMessages.h"
#include "ui/MessageBox.h"

#include "com/Dispatchable.h"
#include "com/Error.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace plinth;

namespace {

// Receiver for the queued calls. It is reached by member name through the dispatch table, and each
// run of OnAnswer adds one line to calls, so the tests can read which calls ran, how often and
// with what argument.
class Target : public com::Object, public com::Dispatchable {
public:
    std::vector<std::string> calls;

    void OnAnswer(const com::Variant& argument) { calls.push_back("OnAnswer " + argument.toString()); }

protected:
    const com::DispatchTable& dispatchTable() const override {
        // The table is built on the first request and then shared by all Target objects. That
        // works because the handler gets its object as the parameter t and captures none.
        static const auto table = com::DispatchTableFor<Target>().method("OnAnswer", [](Target& t, auto& args) {
            t.OnAnswer(args.at(0));
            return com::Variant();
        });
        return table;
    }
};

class DeferredCallQueueTest : public ::testing::Test {
protected:
    // Queued calls run only while this loop is pumped, so each test decides with sleep or doEvents
    // when that happens.
    os::MessageLoop& loop = testenv::loop();
};

TEST_F(DeferredCallQueueTest, ACallRunsAfterItsWaitAndNotBefore) {
    auto target = std::make_shared<Target>();
    DeferredCallQueue queue;
    queue.SetTimeToWait(5000);
    queue.QueueCall(target, "onanswer", com::Variant("A")); // names are matched without case
    // The two sleeps add up to exactly the wait: after 4999 of 5000 the call must still be
    // pending, and the one that follows makes it due.
    loop.sleep(4999);
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(queue.PendingCount(), 1u);
    loop.sleep(1);
    // The line reads "OnAnswer" although the call was queued as "onanswer", because Target writes
    // the name itself.
    EXPECT_EQ(target->calls, std::vector<std::string>{"OnAnswer A"});
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST_F(DeferredCallQueueTest, ACancelledCallNeverRuns) {
    auto target = std::make_shared<Target>();
    DeferredCallQueue queue;
    queue.SetTimeToWait(1);
    // Both calls have the same target and member, so the id returned by QueueCall is the one thing
    // that tells them apart for CancelCall.
    const std::string first = queue.QueueCall(target, "OnAnswer", com::Variant("first"));
    const std::string second = queue.QueueCall(target, "OnAnswer", com::Variant("second"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(queue.CancelCall(first));
    EXPECT_FALSE(queue.CancelCall(first));
    // Sleeping well past the wait of 1 gives the cancelled call its chance to run; a shorter pump
    // could pass without proving anything.
    loop.sleep(10);
    EXPECT_EQ(target->calls, std::vector<std::string>{"OnAnswer second"});
    EXPECT_FALSE(queue.CancelCall(second)) << "it ran already";
}

TEST_F(DeferredCallQueueTest, CallsWaitForTheCurrentCallChainAndFailuresStayInTheLoop) {
    auto target = std::make_shared<Target>();
    // The failing call reports its error while the loop is pumped, so the expectation has to be in
    // place before that.
    testenv::expectUnhandledError(com::err::MemberNotSupported);
    {
        DeferredCallQueue queue; // TimeToWait 0: runs at the next pump, never inside QueueCall
        queue.QueueCall(target, "OnAnswer", com::Variant("now"));
        // QueueCall accepts a name the target does not have. The failure shows up as a debugger
        // line instead, and the valid call queued before it still runs.
        queue.QueueCall(target, "NoSuchMember");
        EXPECT_TRUE(target->calls.empty());
        loop.doEvents();
        EXPECT_EQ(target->calls, std::vector<std::string>{"OnAnswer now"});
        EXPECT_EQ(testenv::debugger().lines(),
                  std::vector<std::string>{
                      "DeferredCallQueue: NoSuchMember failed: Object doesn't support this property or method"});

        // This call is not pumped before the block ends, so the end of the queue is what must drop
        // it. The target outlives the queue, and its count staying at 1 shows that "late" never
        // arrived.
        queue.QueueCall(target, "OnAnswer", com::Variant("late"));
    } // a queue that goes takes its calls with it
    loop.sleep(10);
    EXPECT_EQ(target->calls.size(), 1u);
}

TEST(InvokeIdGeneratorTest, IdsAreClassIdTextsAndNeverRepeat) {
    // Two generators take turns filling one set, so the 1000 ids must differ across instances and
    // not just within one.
    InvokeIdGenerator a, b;
    std::set<std::string> seen;
    // Upper-case hex digits in groups of 8-4-4-4-12 inside braces, 38 characters in all;
    // regex_match accepts no extra text around them.
    const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    for (int i = 0; i < 500; ++i) {
        for (InvokeIdGenerator* g : {&a, &b}) {
            const std::string id = g->NewInvokeId();
            EXPECT_TRUE(std::regex_match(id, form)) << id;
            EXPECT_TRUE(seen.insert(id).second) << id;
        }
    }
}

TEST(UserMessageServiceTest, TheResponderAnswersAndEveryMessageIsRecorded) {
    UserMessageService service;
    // The responder is asked about plain messages as well as questions, so it needs an answer for
    // both. The 7 given to questions is kNo.
    service.SetResponder([](const UserMessage& m) { return m.kind == UserMessage::Kind::Question ? 7L : 1L; });
    service.ShowError("Device busy", "TT-1");
    EXPECT_EQ(service.Question("Overwrite?", "Save", 4), 7);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(service.Messages().size(), 2u);
    EXPECT_EQ(service.Messages()[0].kind, UserMessage::Kind::Error);
    EXPECT_EQ(service.Messages()[0].text, "Device busy");
    EXPECT_EQ(service.Messages()[0].caption, "TT-1");
    EXPECT_EQ(service.Messages()[1].buttons, 4);
    EXPECT_EQ(service.Messages()[1].answer, 7);
}

TEST(UserMessageServiceTest, WithoutResponderTheSinkOrTheFirstButtonAnswers) {
    // Answers Cancel whatever the buttons are, which makes its answers distinguishable from the
    // defaults checked before and after it.
    struct Sink : UserMessageSink {
        std::vector<std::string> shown;
        long OnUserMessage(const UserMessage& m) override {
            shown.push_back(m.text);
            return UserMessage::kCancel;
        }
    };
    // The codes pages compare with: 5 refuses an OK/Cancel question, 6 and 7 answer Yes/No.
    EXPECT_EQ(UserMessage::kCancel, 5);
    EXPECT_EQ(UserMessage::kYes, 6);
    EXPECT_EQ(UserMessage::kNo, 7);
    UserMessageService service;
    // Pairs of button set and the code of its first button, the answer while neither responder nor
    // sink was ever set. Set 4 (Yes/No), for example, answers 6.
    const std::vector<std::pair<long, long>> firstButton = {{0, UserMessage::kOk},     {1, UserMessage::kOk},
                                                            {2, UserMessage::kAbort},  {3, UserMessage::kYes},
                                                            {4, UserMessage::kYes},    {5, UserMessage::kRetry}};
    for (auto [buttons, answer] : firstButton)
        EXPECT_EQ(service.Question("?", "", buttons), answer) << "button set " << buttons;

    auto sink = std::make_shared<Sink>();
    // The service must not keep the sink alive: once the test drops its own pointer below, set 4
    // has to answer 7, which this sink never gives.
    service.SetSink(sink);
    EXPECT_EQ(service.Question("Continue?", "", 1), UserMessage::kCancel);
    service.ShowMessage("Done", "");
    EXPECT_EQ(sink->shown, (std::vector<std::string>{"Continue?", "Done"}));
    // Messages are recorded whoever answers: six from the loop and two shown by the sink make
    // eight.
    EXPECT_EQ(service.Messages().size(), firstButton.size() + 2);

    // The frame that showed them has ended: nobody answers, and a question gets the answer that
    // changes nothing (a DTM released as its frame ends neither saves nor overwrites unasked).
    sink.reset();
    // Compare with firstButton: set 1 now gives Cancel instead of OK, and set 4 gives 7 instead of
    // 6. A sink that has ended is therefore a different state from no sink at all.
    const std::vector<std::pair<long, long>> nothingChanged = {{0, UserMessage::kOk},    {1, UserMessage::kCancel},
                                                               {2, UserMessage::kAbort}, {3, UserMessage::kCancel},
                                                               {4, UserMessage::kNo},    {5, UserMessage::kCancel}};
    for (auto [buttons, answer] : nothingChanged)
        EXPECT_EQ(service.Question("Overwrite it?", "", buttons), answer) << "button set " << buttons;
    // Where that answer would leave the device changed (a loop current left fixed), the question
    // names the one that returns it; while someone answers, it is theirs.
    EXPECT_EQ(service.Question("Return the device to normal operation?", "", 4, UserMessage::kYes), UserMessage::kYes);
    // A sink taken away on purpose leaves the service unattended again, answered by the first button.
    service.SetSink({});
    EXPECT_EQ(service.Question("?", "", 4), UserMessage::kYes);
}

TEST(UserMessageServiceTest, MessageBoxesReachTheProcessWideServiceWithTheirOwnAnswerCodes) {
    using Box = ui::MessageBox;
    ui::MessageBox::setSink({});
    // This service is shared by the whole process, so the exact count of five below holds only if
    // no messages from earlier tests remain in it.
    const auto& service = UserMessageService::processWide();
    EXPECT_EQ(service, UserMessageService::processWide());
    service->SetResponder([](const UserMessage& m) {
        return m.kind == UserMessage::Kind::Question ? UserMessage::kCancel : UserMessage::kIgnore;
    });
    // The service answers Cancel with 5 and Ignore with 2; a box reads them as 2 and 5.
    EXPECT_EQ(Box::Show("Save changes?", Box::kYesNoCancel + Box::kExclamation, "Editor"), Box::kCancel);
    // No icon is given, yet the responder's answer for questions comes back: a box that offers a
    // choice counts as a question. The critical OK box below counts as an error and gets the other
    // answer.
    EXPECT_EQ(Box::Show("Skip the file?", Box::kAbortRetryIgnore), Box::kCancel);
    EXPECT_EQ(Box::Show("Generation failed", Box::kOkOnly + Box::kCritical), Box::kIgnore);
    // Without a responder the first button answers again, hence Retry and OK below. It also keeps
    // this test's responder from staying in the shared service.
    service->SetResponder(nullptr);
    EXPECT_EQ(Box::Show("Which?", Box::kRetryCancel + Box::kQuestion), Box::kRetry);
    EXPECT_EQ(Box::Show("Note", Box::kInformation), Box::kOk);

    const auto& shown = service->Messages();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].kind, UserMessage::Kind::Question);
    // The box was called with buttons and icon added together; the service receives the button set
    // alone, 3 for Yes/No/Cancel.
    EXPECT_EQ(shown[0].buttons, 3);
    EXPECT_EQ(shown[0].caption, "Editor");
    EXPECT_EQ(shown[2].kind, UserMessage::Kind::Error);
    EXPECT_EQ(shown[2].text, "Generation failed");
    EXPECT_EQ(shown[4].kind, UserMessage::Kind::Information);
}

} // namespace
