#pragma once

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
        if (this != &other) {
            disconnect();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto slot = slot_.lock())
            slot->disconnect();
        slot_.reset();
    }
    bool connected() const {
        auto slot = slot_.lock();
        return slot && slot->connected;
    }

private:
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
        for (auto& slot : slots_)
            slot->disconnect();
    }

    [[nodiscard]] Connection connect(std::function<void(Args...)> handler) {
        prune();
        auto slot = std::make_shared<Slot>(std::move(handler));
        slots_.push_back(slot);
        return Connection(slot);
    }

    void raise(Args... args) const {
        if (slots_.empty())
            return;
        const auto snapshot = slots_;
        for (const auto& slot : snapshot)
            if (slot->connected)
                slot->call(args...);
    }

    bool hasHandlers() const {
        for (const auto& slot : slots_)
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
        void dropHandler() override { handler = nullptr; }
        std::function<void(Args...)> handler;
    };
    void prune() {
        std::erase_if(slots_, [](const auto& slot) { return !slot->connected; });
    }
    std::vector<std::shared_ptr<Slot>> slots_;
};

} // namespace com
