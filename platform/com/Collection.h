#pragma once

#include "com/Object.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace com {

namespace detail {

// What the typed collection shares with its key index: the key of one slot.
struct CollectionSlot {
    explicit CollectionSlot(std::string k) : key(std::move(k)) {}
    virtual ~CollectionSlot() = default;
    std::string key; // as given; empty when the item has no key
};

// Ordered slots and their key index, written once for every item type. Positions are 1-based.
class CollectionCore {
public:
    using Index = std::variant<long, std::string>;

    CollectionCore();
    ~CollectionCore();
    CollectionCore(CollectionCore&&) noexcept;
    CollectionCore& operator=(CollectionCore&&) noexcept;

    long count() const { return static_cast<long>(slots_.size()); }
    // Inserts the slot (taking ownership) where before/after say; raises 457, 5, 9.
    CollectionSlot& insert(std::unique_ptr<CollectionSlot> slot, const std::optional<Index>& before,
                           const std::optional<Index>& after);
    CollectionSlot& at(long position) const;                  // raises 9
    CollectionSlot& at(std::string_view key) const;           // raises 5
    CollectionSlot* find(std::string_view key) const noexcept; // nullptr when absent
    void remove(long position);                                // raises 9
    void remove(std::string_view key);                         // raises 5
    void clear() noexcept;

private:
    long positionOf(const Index& index) const; // 0-based; raises 5 (key) or 9 (position)
    class KeyIndex;
    std::vector<std::unique_ptr<CollectionSlot>> slots_;
    std::unique_ptr<KeyIndex> keys_;
};

} // namespace detail

// An ordered 1-based collection with optional keys compared without regard to case.
// Lookups by key are hashed. Iteration stays safe when items are removed on the way
// (it ends at the current count).
template <class T>
class Collection : public Object {
public:
    using Index = detail::CollectionCore::Index;

    // An empty key adds the item without a key. before/after name a position or a key;
    // giving both raises 5. Errors: duplicate key 457, missing key 5, position out of range 9.
    void Add(T item, std::string_view key = {}, std::optional<Index> before = {},
             std::optional<Index> after = {}) {
        core_.insert(std::make_unique<Slot>(std::move(item), std::string(key)), before, after);
    }
    T& Item(long position) { return static_cast<Slot&>(core_.at(position)).item; }
    const T& Item(long position) const { return static_cast<Slot&>(core_.at(position)).item; }
    T& Item(std::string_view key) { return static_cast<Slot&>(core_.at(key)).item; }
    const T& Item(std::string_view key) const { return static_cast<Slot&>(core_.at(key)).item; }
    // nullptr when no item has the key (for callers that map a missing key to "absent").
    T* Find(std::string_view key) {
        auto* slot = core_.find(key);
        return slot ? &static_cast<Slot*>(slot)->item : nullptr;
    }
    void Remove(long position) { core_.remove(position); }
    void Remove(std::string_view key) { core_.remove(key); }
    long Count() const { return core_.count(); }
    bool Exists(std::string_view key) const { return core_.find(key) != nullptr; }
    void Clear() { core_.clear(); }
    // The key an item was added with ("" when none).
    const std::string& KeyOf(long position) const { return core_.at(position).key; }

    // An iterator keeps a collection owned by a shared_ptr alive, so replacing the owner's
    // reference during a loop leaves the loop on the old collection, as For Each does.
    template <class Owner, class Value>
    class Iter {
    public:
        Iter(Owner* owner, long position)
            : owner_(owner), keepAlive_(position == 1 ? owner->weak_from_this().lock() : nullptr), position_(position) {}
        Value& operator*() const { return owner_->Item(position_); }
        Value* operator->() const { return &owner_->Item(position_); }
        Iter& operator++() {
            ++position_;
            return *this;
        }
        // Any iterator equals the end once its position passes the current count.
        bool operator==(const Iter& other) const {
            return done() == other.done() && (done() || position_ == other.position_);
        }
        bool operator!=(const Iter& other) const { return !(*this == other); }

    private:
        bool done() const { return position_ > owner_->Count(); }
        Owner* owner_;
        std::shared_ptr<const Object> keepAlive_;
        long position_;
    };
    using iterator = Iter<Collection, T>;
    using const_iterator = Iter<const Collection, const T>;

    iterator begin() { return iterator(this, 1); }
    iterator end() { return iterator(this, LONG_MAX); }
    const_iterator begin() const { return const_iterator(this, 1); }
    const_iterator end() const { return const_iterator(this, LONG_MAX); }

private:
    struct Slot final : detail::CollectionSlot {
        Slot(T i, std::string k) : CollectionSlot(std::move(k)), item(std::move(i)) {}
        T item;
    };
    detail::CollectionCore core_;
};

} // namespace com
