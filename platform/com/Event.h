#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace com {

namespace detail {
struct EventSlotBase {
    virtual ~EventSlotBase() = default;
    // Ends the link. The handler (and what it captured) goes at once unless a raise is running
    // it, in which case it goes when that call returns.
    void disconnect() {
        connected = false;
        if (running == 0)
            dropHandler();
    }
    virtual void dropHandler() = 0;
    bool connected = true;
    int running = 0;
};
} // namespace detail

// The link between an event and one handler; disconnects when destroyed.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::EventSlotBase> slot) : slot_(std::move(slot)) {}
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other)
            end(std::exchange(slot_, std::move(other.slot_)));
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    // Let go of the link before ending it: the handler's end may destroy what holds this very
    // connection (a watch held only by its handlers).
    void disconnect() { end(std::exchange(slot_, {})); }
    bool connected() const {
        auto slot = slot_.lock();
        return slot && slot->connected;
    }

private:
    static void end(const std::weak_ptr<detail::EventSlotBase>& link) {
        if (const auto slot = link.lock())
            slot->disconnect();
    }

    std::weak_ptr<detail::EventSlotBase> slot_;
};

// An event with any number of handlers, called in the order they were connected. A handler
// may connect or disconnect handlers (itself included) or destroy the event while it runs:
// a raise calls the handlers connected when it began that are still connected.
template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        // Taken out first: a handler's end may connect to or disconnect from this event.
        if (const auto slots = std::move(slots_))
            for (const auto& slot : *slots)
                slot->disconnect();
    }

    [[nodiscard]] Connection connect(std::function<void(Args...)> handler) {
        auto& slots = ownSlots();
        // Ended links are swept out once the list has doubled since the last sweep: a connect
        // costs the same however many handlers the event has (one event of a thread may have a
        // handler from every DTM).
        if (slots.size() >= sweepAt_) {
            std::erase_if(slots, [](const auto& slot) { return !slot->connected; });
            sweepAt_ = std::max(kFirstSweep, 2 * slots.size());
        }
        auto slot = std::make_shared<Slot>(std::move(handler));
        slots.push_back(slot);
        return Connection(slot);
    }

    void raise(Args... args) const {
        if (!slots_ || slots_->empty())
            return;
        // The list as it is now, shared rather than copied: a connect while it runs changes a
        // copy of its own, so a raise costs no allocation.
        const auto snapshot = slots_;
        for (const auto& slot : *snapshot)
            if (slot->connected)
                slot->call(args...);
    }

    bool hasHandlers() const {
        if (slots_)
            for (const auto& slot : *slots_)
                if (slot->connected)
                    return true;
        return false;
    }

private:
    struct Slot final : detail::EventSlotBase {
        explicit Slot(std::function<void(Args...)> h) : handler(std::move(h)) {}
        void call(Args... args) {
            // The handler may disconnect itself; it is dropped once it has returned.
            ++running;
            struct Leave {
                Slot& slot;
                ~Leave() {
                    if (--slot.running == 0 && !slot.connected)
                        slot.dropHandler();
                }
            } leave{*this};
            handler(args...);
        }
        // Moved out before it is destroyed: what the handler captured may end this very link
        // as it goes, and that drop then finds nothing left.
        void dropHandler() override {
            std::function<void(Args...)> ending;
            ending.swap(handler);
        }
        std::function<void(Args...)> handler;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;

    // The list to change: a raise running over the present one keeps it as it is.
    Slots& ownSlots() {
        if (!slots_)
            slots_ = std::make_shared<Slots>();
        else if (slots_.use_count() > 1)
            slots_ = std::make_shared<Slots>(*slots_);
        return *slots_;
    }

    static constexpr std::size_t kFirstSweep = 8;

    std::shared_ptr<Slots> slots_;
    std::size_t sweepAt_ = kFirstSweep;
};

// Connects a member function of `target` to `event`. The connection holds the target weakly, so
// it keeps nothing alive and never closes a cycle: the handler does nothing once the target is
// gone, nor while `stopped(target)` holds (a target that is being released, say).
template <class Target, class Stopped, class... Args, class... Params>
[[nodiscard]] Connection connectWeakly(Event<Args...>& event, const std::shared_ptr<Target>& target,
                                       void (Target::*handler)(Params...), Stopped stopped) {
    std::weak_ptr<Target> weak = target;
    return event.connect([weak, handler, stopped](Args... args) {
        const auto object = weak.lock();
        if (!object || stopped(*object))
            return;
        ((*object).*handler)(args...);
    });
}

template <class Target, class... Args, class... Params>
[[nodiscard]] Connection connectWeakly(Event<Args...>& event, const std::shared_ptr<Target>& target,
                                       void (Target::*handler)(Params...)) {
    return connectWeakly(event, target, handler, [](const Target&) { return false; });
}

} // namespace com
