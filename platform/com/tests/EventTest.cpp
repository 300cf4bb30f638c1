#include "com/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace com;

namespace {

TEST(Event, CallsHandlersInOrderAndPassesReferences) {
    Event<const std::string&, bool&> changed;
    std::string log;
    auto first = changed.connect([&](const std::string& s, bool& cancel) {
        log += "1" + s;
        cancel = true;
    });
    auto second = changed.connect([&](const std::string& s, bool&) { log += "2" + s; });
    bool cancel = false;
    changed.raise("x", cancel);
    EXPECT_EQ(log, "1x2x");
    EXPECT_TRUE(cancel);
}

TEST(Event, ConnectionsEndWithTheirScopeOrOnDisconnect) {
    Event<int> e;
    int calls = 0;
    {
        auto c = e.connect([&](int v) { calls += v; });
        e.raise(1);
    }
    e.raise(10);
    auto c = e.connect([&](int v) { calls += v; });
    Connection moved = std::move(c);
    e.raise(100);
    EXPECT_TRUE(moved.connected());
    moved.disconnect();
    EXPECT_FALSE(moved.connected());
    e.raise(1000);
    EXPECT_EQ(calls, 101);
    EXPECT_FALSE(e.hasHandlers());
}

TEST(Event, ConnectingAndDisconnectingDuringRaiseIsSafe) {
    Event<> e;
    std::string log;
    Connection self, later, added;
    self = e.connect([&] {
        log += "s";
        self.disconnect(); // a handler that ends itself
    });
    auto dropper = e.connect([&] {
        log += "d";
        later.disconnect(); // a handler still waiting in this raise
        if (!added.connected())
            added = e.connect([&] { log += "n"; }); // joins from the next raise on
    });
    later = e.connect([&] { log += "L"; });
    e.raise();
    EXPECT_EQ(log, "sd");
    e.raise();
    EXPECT_EQ(log, "sddn");
}

// A raise walks the handlers it began with, however many a handler connects or ends meanwhile;
// a raise from inside a handler walks the handlers connected by then.
TEST(Event, ARaiseKeepsToTheHandlersItBeganWithWhileHandlersChangeTheList) {
    Event<int> e;
    std::string log;
    std::vector<Connection> added;
    Connection first, last;
    first = e.connect([&](int depth) {
        log += "f" + std::to_string(depth);
        if (depth > 0)
            return;
        for (int i = 0; i < 20; ++i) // more than the list had room for
            added.push_back(e.connect([&log, i](int d) { log += "a" + std::to_string(i) + "/" + std::to_string(d); }));
        first.disconnect();
        e.raise(1);
        added.resize(1);
    });
    last = e.connect([&](int depth) { log += "l" + std::to_string(depth); });
    e.raise(0);
    std::string nested = "l1";
    for (int i = 0; i < 20; ++i)
        nested += "a" + std::to_string(i) + "/1";
    EXPECT_EQ(log, "f0" + nested + "l0");
    log.clear();
    e.raise(2);
    EXPECT_EQ(log, "l2a0/2");
}

TEST(Event, AHandlerMayDestroyTheEvent) {
    auto e = std::make_unique<Event<>>();
    int after = 0;
    auto killer = e->connect([&] { e.reset(); });
    auto next = e->connect([&] { ++after; });
    e->raise();
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(next.connected());
}

// What a handler captured goes with its connection, not with the next connect: a page that
// captured itself would otherwise outlive its release.
TEST(Event, ADisconnectedHandlerLetsGoOfWhatItCaptured) {
    Event<> e;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    auto c = e.connect([held] {});
    held.reset();
    c.disconnect();
    EXPECT_TRUE(watch.expired());

    // A handler that ends its own connection keeps its captures until it has returned.
    auto inRaise = std::make_shared<int>(2);
    watch = inRaise;
    Connection self;
    int seen = 0;
    self = e.connect([&, inRaise] {
        self.disconnect();
        seen = *inRaise; // still alive here
    });
    inRaise.reset();
    e.raise();
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(watch.expired());

    // The event's end lets go of every handler.
    auto lasting = std::make_shared<int>(3);
    watch = lasting;
    Connection kept;
    {
        Event<> shortLived;
        kept = shortLived.connect([lasting] {});
        lasting.reset();
    }
    EXPECT_TRUE(watch.expired());
}

TEST(Event, AConnectionMayOutliveItsEvent) {
    Connection c;
    {
        Event<int> e;
        c = e.connect([](int) {});
    }
    EXPECT_FALSE(c.connected());
    c.disconnect();
}

// A member handler connected weakly keeps its object free to go, skips while the object says it
// stops, and does nothing once the object is gone.
TEST(Event, AWeakMemberHandlerNeitherHoldsNorOutlivesItsObject) {
    struct Listener {
        void onValue(int value) { seen.push_back(value); }
        std::vector<int> seen;
        bool stopping = false;
    };
    Event<int> e;
    auto listener = std::make_shared<Listener>();
    std::weak_ptr<Listener> watch = listener;
    auto guarded = connectWeakly(e, listener, &Listener::onValue, [](const Listener& l) { return l.stopping; });
    auto plain = connectWeakly(e, listener, &Listener::onValue);
    e.raise(1);
    listener->stopping = true;
    e.raise(2);
    EXPECT_EQ(listener->seen, (std::vector<int>{1, 1, 2}));

    listener.reset();
    EXPECT_TRUE(watch.expired());
    e.raise(3); // no object to call
    EXPECT_TRUE(guarded.connected());
}

// A watch held only by its handlers holds the links of those handlers: when the last handler
// goes, the watch goes with it and ends those links, the one being dropped among them. However
// the link ends, each handler goes exactly once and nothing is touched after it went.
TEST(Event, AHandlerWhoseCapturesEndItsOwnLinkGoesOnce) {
    struct Watch {
        std::vector<Connection> links;
    };
    // Counts the copies of itself alive: a handler destroyed twice takes it below zero.
    struct Tally {
        explicit Tally(std::shared_ptr<int> alive) : alive(std::move(alive)) { ++*this->alive; }
        Tally(const Tally& other) : alive(other.alive) { ++*alive; }
        ~Tally() { --*alive; }
        std::shared_ptr<int> alive;
    };
    struct Ending {
        std::unique_ptr<Event<>> event = std::make_unique<Event<>>();
        // Held by its handlers alone.
        Watch* watch = nullptr;
    };
    const struct {
        const char* road;
        void (*end)(Ending&);
    } roads[] = {
        {"the event goes", [](Ending& e) { e.event.reset(); }},
        {"the last link is ended",
         [](Ending& e) {
             auto& links = e.watch->links;
             links.front().disconnect();
             links.back().disconnect();
         }},
        {"the last link is assigned over",
         [](Ending& e) {
             auto& links = e.watch->links;
             links.front().disconnect();
             links.back() = Connection();
         }},
        {"a handler destroys the event while it runs", [](Ending& e) { e.event->raise(); }},
    };
    for (const auto& each : roads) {
        SCOPED_TRACE(each.road);
        auto alive = std::make_shared<int>(0);
        Ending ending;
        auto watch = std::make_shared<Watch>();
        {
            const Tally tally(alive);
            auto* event = &ending.event;
            watch->links.push_back(ending.event->connect([watch, tally, event] { event->reset(); }));
            watch->links.push_back(ending.event->connect([watch, tally] {}));
        }
        ASSERT_EQ(*alive, 2) << "one tally in each handler";
        const std::weak_ptr<Watch> gone = watch;
        ending.watch = watch.get();
        watch.reset();
        each.end(ending);
        ending.event.reset();
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(*alive, 0) << "each handler goes once";
    }
}

// The event's end walks the handlers it had, once, whatever their ends do to it: a handler whose
// captures, as they go, connect more handlers to the event being destroyed (enough to move any
// list it kept in place) leaves every handler gone, each once, and every link ended, the links
// made meanwhile among them.
TEST(Event, AHandlerWhoseEndConnectsToTheEndingEventLeavesNothingBehind) {
    struct OnEnd {
        std::function<void()> run;
        ~OnEnd() {
            if (run)
                run();
        }
    };
    struct Tally {
        explicit Tally(std::shared_ptr<int> alive) : alive(std::move(alive)) { ++*this->alive; }
        Tally(const Tally& other) : alive(other.alive) { ++*alive; }
        ~Tally() { --*alive; }
        std::shared_ptr<int> alive;
    };
    constexpr int kConnectedInTheEnd = 64;
    const auto alive = std::make_shared<int>(0);
    std::vector<Connection> links;
    std::vector<Connection> madeInTheEnd;
    {
        Event<> event;
        auto ending = std::make_shared<OnEnd>();
        ending->run = [&event, &madeInTheEnd, alive] {
            for (int i = 0; i < kConnectedInTheEnd; ++i)
                madeInTheEnd.push_back(event.connect([tally = Tally(alive)] {}));
        };
        links.push_back(event.connect([ending] {}));
        ending.reset();
        for (int i = 0; i < 8; ++i)
            links.push_back(event.connect([tally = Tally(alive)] {}));
        EXPECT_EQ(*alive, 8);
    }
    ASSERT_EQ(madeInTheEnd.size(), static_cast<std::size_t>(kConnectedInTheEnd)) << "the first handler's end ran";
    EXPECT_EQ(*alive, 0) << "each handler goes once, those connected in the end too";
    for (const auto& link : links)
        EXPECT_FALSE(link.connected());
    for (const auto& link : madeInTheEnd)
        EXPECT_FALSE(link.connected());
}

} // namespace
