#pragma once

#include "com/Object.h"

#include <climits>
#include <cstddef>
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

// Where a collection's slots live: places that never move, so the order list, the key index and
// the references handed out stay valid while the collection changes. The first place is the
// collection's own, further ones come in chunks of doubling size, and a place given back is taken
// again before a new one. A chunk stays under kMostChunkBytes: the C library serves smaller blocks
// from its quick lists, while a larger request first sorts every block freed so far.
class SlotStore {
public:
    SlotStore(std::size_t placeSize, void* firstPlace) noexcept;
    ~SlotStore(); // frees the chunks: no slot may live in them any more
    SlotStore(const SlotStore&) = delete;
    SlotStore& operator=(const SlotStore&) = delete;

    void* take();
    void give(void* place) noexcept;

private:
    static constexpr std::size_t kMostChunkBytes = 1000;
    struct FreePlace {
        FreePlace* next;
    };
    struct Chunk {
        std::unique_ptr<std::byte[]> next; // the chunk made before this one
    };

    std::size_t m_placeSize;
    FreePlace* m_free = nullptr;
    std::byte* m_fresh;            // the next place never taken
    std::size_t m_freshLeft = 1;   // places never taken at m_fresh
    std::size_t m_nextChunk = 2;   // places in the next chunk
    std::unique_ptr<std::byte[]> m_chunks; // the newest chunk; each holds the one before
};

// The slots in their order. One or two live in the list itself: most collections of the models
// hold that few, and a list of its own would be an allocation each.
class SlotList {
public:
    SlotList() = default;
    SlotList(SlotList&& other) noexcept;
    SlotList& operator=(SlotList&& other) noexcept;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    std::size_t size() const { return m_size; }
    CollectionSlot* operator[](std::size_t i) const { return data()[i]; }
    CollectionSlot* const* begin() const { return data(); }
    CollectionSlot* const* end() const { return data() + m_size; }
    // Room for one more, so that the insert after it cannot fail.
    void reserveOneMore();
    void insert(std::size_t at, CollectionSlot* slot) noexcept; // after reserveOneMore
    void erase(std::size_t at) noexcept;

private:
    static constexpr std::size_t kInline = 2;
    CollectionSlot* const* data() const { return m_heap ? m_heap.get() : m_inline; }
    CollectionSlot** data() { return m_heap ? m_heap.get() : m_inline; }

    CollectionSlot* m_inline[kInline] = {};
    std::unique_ptr<CollectionSlot*[]> m_heap;
    std::size_t m_capacity = kInline;
    std::size_t m_size = 0;
};

// Ordered slots and their key index, written once for every item type. Positions are 1-based.
class CollectionCore {
public:
    using Index = std::variant<long, std::string>;

    CollectionCore(std::size_t slotSize, void* firstPlace) noexcept;
    ~CollectionCore();
    CollectionCore(const CollectionCore&) = delete;
    CollectionCore& operator=(const CollectionCore&) = delete;

    long count() const { return static_cast<long>(slots_.size()); }
    // Storage for a slot, handed to insert once the slot is made in it.
    void* place() { return store_.take(); }
    // Inserts the slot (made in a place from place(), taking ownership) where before/after say;
    // raises 457, 5, 9, and then destroys the slot.
    CollectionSlot& insert(CollectionSlot* slot, const std::optional<Index>& before,
                           const std::optional<Index>& after);
    CollectionSlot& at(long position) const;                  // raises 9
    CollectionSlot& at(std::string_view key) const;           // raises 5
    CollectionSlot* find(std::string_view key) const noexcept; // nullptr when absent
    void remove(long position);                                // raises 9
    void remove(std::string_view key);                         // raises 5
    void clear() noexcept;

private:
    long positionOf(const Index& index) const; // 0-based; raises 5 (key) or 9 (position)
    void discard(CollectionSlot* slot) noexcept;
    class KeyIndex;
    SlotStore store_;
    SlotList slots_; // in order; the store owns them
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
        core_.insert(std::construct_at(static_cast<Slot*>(core_.place()), std::move(item), std::string(key)), before,
                     after);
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
    static_assert(alignof(Slot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "slots live in plain new[] storage");
    // The first slot's place: most collections of the models hold one item or none.
    alignas(Slot) std::byte firstPlace_[sizeof(Slot)];
    detail::CollectionCore core_{sizeof(Slot), firstPlace_};
};

} // namespace com
