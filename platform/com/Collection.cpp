#include "com/Collection.h"

#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace com::detail {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Up to eight bytes of a key as one word (the rest zero).
std::uint64_t word(const char* bytes, std::size_t count) noexcept {
    std::uint64_t w = 0;
    std::memcpy(&w, bytes, count);
    return w;
}

// The word with each plain capital letter in lower case, all eight bytes in one step; a byte
// beyond ASCII stays as it is.
std::uint64_t foldWord(std::uint64_t w) noexcept {
    const std::uint64_t low = w & ~kHighBits;
    const std::uint64_t fromA = low + 0x3F3F3F3F3F3F3F3Full;  // high bit: the byte is 'A' or above
    const std::uint64_t aboveZ = low + 0x2525252525252525ull; // high bit: the byte is above 'Z'
    const std::uint64_t capitals = fromA & ~aboveZ & ~w & kHighBits;
    return w | (capitals >> 2);
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t w) noexcept {
    hash = (hash ^ w) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

// The hash of the bytes, eight at a time; with fold, of the bytes with their plain capitals
// folded. Nothing when fold meets a byte beyond ASCII: such a key is hashed as foldCase gives it.
std::optional<std::size_t> hashOf(std::string_view bytes, bool fold) noexcept {
    std::uint64_t hash = 0x84222325CBF29CE4ull ^ bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        std::uint64_t w = word(bytes.data() + at, std::min<std::size_t>(8, bytes.size() - at));
        if (fold) {
            if ((w & kHighBits) != 0)
                return std::nullopt;
            w = foldWord(w);
        }
        hash = mix(hash, w);
    }
    hash ^= hash >> 32;
    return static_cast<std::size_t>(hash * 0xD6E8FEB86659FD93ull);
}

// A key looked up: hashed as folded once, and, beyond ASCII, folded once for every comparison.
struct Probe {
    explicit Probe(std::string_view k) : key(k) {
        if (const auto plain = hashOf(key, true)) {
            hash = *plain;
        } else {
            folded = foldCase(key);
            hash = *hashOf(*folded, false);
        }
    }
    std::string_view key;
    std::size_t hash = 0;
    std::optional<std::string> folded; // only for a key beyond ASCII
};

// Whether a key held equals the probe folded. The same spelling, the common case, is one
// comparison of bytes; plain keys compare eight folded bytes at a time, and two plain words that
// differ folded make the keys differ, whatever follows; any other key compares folded whole.
bool equalFolded(std::string_view held, const Probe& probe) {
    const std::string_view key = probe.key;
    if (held == key)
        return true;
    if (held.size() == key.size()) {
        std::size_t at = 0;
        for (; at < key.size(); at += 8) {
            const std::size_t count = std::min<std::size_t>(8, key.size() - at);
            const std::uint64_t a = word(held.data() + at, count);
            const std::uint64_t b = word(key.data() + at, count);
            if (((a | b) & kHighBits) != 0)
                break;
            if (foldWord(a) != foldWord(b))
                return false;
        }
        if (at >= key.size())
            return true;
    }
    if (!probe.folded)
        return !hashOf(held, true) && foldCase(held) == foldCase(key);
    return foldCase(held) == *probe.folded;
}

} // namespace

// Folded key -> slot, by open addressing over the slots' own keys: a key costs no copy and no
// node of its own, its folded hash is taken once when it is added (and kept beside its slot, for
// growing), and a lookup folds the key it looks for once.
class CollectionCore::KeyIndex {
public:
    CollectionSlot* find(std::string_view key) const {
        const std::size_t at = probe(Probe(key));
        return at == kNone ? nullptr : m_entries[at].slot;
    }
    // False when a slot holds the key already.
    bool add(const std::string& key, CollectionSlot* slot) {
        const Probe added(key);
        if (probe(added) != kNone)
            return false;
        if (full(m_used + 1, m_entries.size()))
            grow();
        place(Entry{added.hash, slot});
        ++m_used;
        ++m_count;
        return true;
    }
    void erase(const std::string& key) {
        const std::size_t at = probe(Probe(key));
        if (at == kNone)
            return;
        // A removed entry stays a marker, so the probes that passed over it still reach theirs.
        m_entries[at].slot = removedMarker();
        --m_count;
    }
    void clear() {
        m_entries.clear();
        m_used = 0;
        m_count = 0;
    }

private:
    struct Entry {
        std::size_t hash = 0;
        CollectionSlot* slot = nullptr; // nullptr: free; removedMarker(): removed
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    static CollectionSlot* removedMarker() {
        static CollectionSlot marker{std::string()};
        return &marker;
    }
    std::size_t probe(const Probe& key) const {
        if (m_entries.empty())
            return kNone;
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
            const Entry& e = m_entries[i];
            if (e.slot == nullptr)
                return kNone;
            if (e.hash == key.hash && e.slot != removedMarker() && equalFolded(e.slot->key, key))
                return i;
        }
    }
    void place(Entry entry) {
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t i = entry.hash & mask;; i = (i + 1) & mask) {
            if (m_entries[i].slot == nullptr) {
                m_entries[i] = entry;
                return;
            }
        }
    }
    // Whether that many taken entries (live or removed) are more than two thirds of the table: a
    // thousand keys (a device type's variables) then fit in 2,048 entries instead of 4,096, 32 KB
    // less for each such collection, while a probe still meets a free entry within a few steps.
    static bool full(std::size_t taken, std::size_t size) { return taken * 3 > size * 2; }
    // Room for the live keys and the one being added within two thirds (at least 8), leaving
    // the removed markers behind.
    void grow() {
        std::vector<Entry> old = std::move(m_entries);
        m_entries.assign(std::max<std::size_t>(8, std::bit_ceil(((m_count + 1) * 3 + 1) / 2)), Entry{});
        for (const Entry& e : old)
            if (e.slot != nullptr && e.slot != removedMarker())
                place(e);
        m_used = m_count;
    }

    std::vector<Entry> m_entries; // a power of two, at most two thirds used (live or removed)
    std::size_t m_used = 0;       // entries taken, removed markers included
    std::size_t m_count = 0;      // live keys
};

SlotStore::SlotStore(std::size_t placeSize, void* firstPlace) noexcept
    : m_placeSize((placeSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t)),
      m_fresh(static_cast<std::byte*>(firstPlace)) {}

SlotStore::~SlotStore() {
    // One chunk at a time, so a long chain does not unwind through nested destructors.
    while (m_chunks) {
        auto* header = reinterpret_cast<Chunk*>(m_chunks.get());
        std::unique_ptr<std::byte[]> older = std::move(header->next);
        std::destroy_at(header);
        m_chunks = std::move(older);
    }
}

void* SlotStore::take() {
    if (m_free) {
        FreePlace* place = m_free;
        m_free = place->next;
        return place;
    }
    if (m_freshLeft == 0) {
        const std::size_t header = (sizeof(Chunk) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                   alignof(std::max_align_t);
        auto chunk = std::make_unique_for_overwrite<std::byte[]>(header + m_nextChunk * m_placeSize);
        std::construct_at(reinterpret_cast<Chunk*>(chunk.get()), Chunk{std::move(m_chunks)});
        m_chunks = std::move(chunk);
        m_fresh = m_chunks.get() + header;
        m_freshLeft = m_nextChunk;
        m_nextChunk = std::max<std::size_t>(1, std::min(m_nextChunk * 2, (kMostChunkBytes - header) / m_placeSize));
    }
    void* place = m_fresh;
    m_fresh += m_placeSize;
    --m_freshLeft;
    return place;
}

void SlotStore::give(void* place) noexcept {
    m_free = std::construct_at(static_cast<FreePlace*>(place), FreePlace{m_free});
}

SlotList::SlotList(SlotList&& other) noexcept { *this = std::move(other); }

SlotList& SlotList::operator=(SlotList&& other) noexcept {
    if (this == &other)
        return *this;
    m_heap = std::move(other.m_heap);
    std::copy(std::begin(other.m_inline), std::end(other.m_inline), m_inline);
    m_capacity = std::exchange(other.m_capacity, kInline);
    m_size = std::exchange(other.m_size, 0);
    return *this;
}

void SlotList::reserveOneMore() {
    if (m_size < m_capacity)
        return;
    const std::size_t capacity = std::max<std::size_t>(8, m_capacity * 2);
    auto grown = std::make_unique_for_overwrite<CollectionSlot*[]>(capacity);
    std::copy(begin(), end(), grown.get());
    m_heap = std::move(grown);
    m_capacity = capacity;
}

void SlotList::insert(std::size_t at, CollectionSlot* slot) noexcept {
    CollectionSlot** slots = data();
    std::copy_backward(slots + at, slots + m_size, slots + m_size + 1);
    slots[at] = slot;
    ++m_size;
}

void SlotList::erase(std::size_t at) noexcept {
    CollectionSlot** slots = data();
    std::copy(slots + at + 1, slots + m_size, slots + at);
    --m_size;
}

// The key index comes with the first key: many collections (status lists, lists of one variable
// list per instance) never hold a key, and an empty index is an allocation each.
CollectionCore::CollectionCore(std::size_t slotSize, void* firstPlace) noexcept : store_(slotSize, firstPlace) {}

CollectionCore::~CollectionCore() {
    for (CollectionSlot* slot : slots_)
        discard(slot);
}

void CollectionCore::discard(CollectionSlot* slot) noexcept {
    // The place is the whole slot's address, which a base need not share.
    void* place = dynamic_cast<void*>(slot);
    std::destroy_at(slot);
    store_.give(place);
}

long CollectionCore::positionOf(const Index& index) const {
    if (const long* position = std::get_if<long>(&index)) {
        if (*position < 1 || *position > count())
            raise(err::SubscriptOutOfRange);
        return *position - 1;
    }
    const CollectionSlot* slot = keys_ ? keys_->find(std::get<std::string>(index)) : nullptr;
    if (!slot)
        raise(err::InvalidProcedureCall);
    const auto it = std::find(slots_.begin(), slots_.end(), slot);
    return static_cast<long>(it - slots_.begin());
}

CollectionSlot& CollectionCore::insert(CollectionSlot* slot, const std::optional<Index>& before,
                                       const std::optional<Index>& after) {
    // Owned from here on: a refused slot goes back to the store.
    struct Refusal {
        CollectionCore& core;
        CollectionSlot* slot;
        ~Refusal() {
            if (slot)
                core.discard(slot);
        }
    } refusal{*this, slot};
    if (before && after)
        raise(err::InvalidProcedureCall);
    long position = count();
    if (before)
        position = positionOf(*before);
    else if (after)
        position = positionOf(*after) + 1;
    // Room first, so that once the key is in the index the insertion cannot fail.
    slots_.reserveOneMore();
    if (!slot->key.empty() && !keys_)
        keys_ = std::make_unique<KeyIndex>();
    if (!slot->key.empty() && !keys_->add(slot->key, slot))
        raise(err::DuplicateKey);
    slots_.insert(static_cast<std::size_t>(position), slot);
    refusal.slot = nullptr;
    return *slot;
}

CollectionSlot& CollectionCore::at(long position) const {
    if (position < 1 || position > count())
        raise(err::SubscriptOutOfRange);
    return *slots_[static_cast<size_t>(position - 1)];
}

CollectionSlot& CollectionCore::at(std::string_view key) const {
    CollectionSlot* slot = find(key);
    if (!slot)
        raise(err::InvalidProcedureCall);
    return *slot;
}

CollectionSlot* CollectionCore::find(std::string_view key) const noexcept {
    if (key.empty() || !keys_)
        return nullptr;
    return keys_->find(key);
}

void CollectionCore::remove(long position) {
    if (position < 1 || position > count())
        raise(err::SubscriptOutOfRange);
    const auto at = static_cast<std::size_t>(position - 1);
    CollectionSlot* removed = slots_[at];
    if (!removed->key.empty())
        keys_->erase(removed->key);
    // The slot goes after the list no longer holds it, so an item's destructor sees a consistent list.
    slots_.erase(at);
    discard(removed);
}

void CollectionCore::remove(std::string_view key) {
    if (!find(key))
        raise(err::InvalidProcedureCall);
    remove(positionOf(std::string(key)) + 1);
}

void CollectionCore::clear() noexcept {
    const SlotList removed = std::move(slots_);
    if (keys_)
        keys_->clear();
    for (CollectionSlot* slot : removed)
        discard(slot);
}

} // namespace com::detail
