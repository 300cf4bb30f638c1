#include "com/Collection.h"

#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <unordered_map>

namespace com::detail {

namespace {

bool isAscii(std::string_view key) {
    return std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Hash and equality of keys as folded, whether a key is folded already (held) or not (looked
// up): a lookup of a plain key, the common case, folds as it goes instead of building a string.
struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
        if (!isAscii(key))
            return hashBytes(foldCase(key), [](char c) { return c; });
        return hashBytes(key, foldAscii);
    }
    template <class Fold>
    static size_t hashBytes(std::string_view bytes, Fold fold) noexcept {
        size_t hash = 14695981039346656037ull;
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(fold(c));
            hash *= 1099511628211ull;
        }
        return hash;
    }
};

struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        if (!isAscii(a) || !isAscii(b))
            return foldCase(a) == foldCase(b);
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldAscii(x) == foldAscii(y); });
    }
};

} // namespace

// Folded key -> slot. Slots are owned by the ordered list; the index only points at them.
class CollectionCore::KeyIndex {
public:
    CollectionSlot* find(std::string_view key) const {
        const auto it = map_.find(key);
        return it == map_.end() ? nullptr : it->second;
    }
    bool add(const std::string& key, CollectionSlot* slot) { return map_.emplace(foldCase(key), slot).second; }
    void erase(const std::string& key) { map_.erase(foldCase(key)); }
    void clear() { map_.clear(); }
    void reserve(size_t n) { map_.reserve(n); }

private:
    std::unordered_map<std::string, CollectionSlot*, FoldedHash, FoldedEqual> map_;
};

// The key index comes with the first key: many collections (status lists, lists of one variable
// list per instance) never hold a key, and an empty index is an allocation each.
CollectionCore::CollectionCore() = default;
CollectionCore::~CollectionCore() = default;
CollectionCore::CollectionCore(CollectionCore&&) noexcept = default;
CollectionCore& CollectionCore::operator=(CollectionCore&&) noexcept = default;

long CollectionCore::positionOf(const Index& index) const {
    if (const long* position = std::get_if<long>(&index)) {
        if (*position < 1 || *position > count())
            raise(err::SubscriptOutOfRange);
        return *position - 1;
    }
    const CollectionSlot* slot = keys_ ? keys_->find(std::get<std::string>(index)) : nullptr;
    if (!slot)
        raise(err::InvalidProcedureCall);
    const auto it = std::find_if(slots_.begin(), slots_.end(), [slot](const auto& s) { return s.get() == slot; });
    return static_cast<long>(it - slots_.begin());
}

CollectionSlot& CollectionCore::insert(std::unique_ptr<CollectionSlot> slot, const std::optional<Index>& before,
                                       const std::optional<Index>& after) {
    if (before && after)
        raise(err::InvalidProcedureCall);
    long position = count();
    if (before)
        position = positionOf(*before);
    else if (after)
        position = positionOf(*after) + 1;
    // Room first, so that once the key is in the index the insertion cannot fail.
    if (slots_.size() == slots_.capacity())
        slots_.reserve(std::max<size_t>(8, slots_.capacity() * 2));
    CollectionSlot* raw = slot.get();
    if (!raw->key.empty() && !keys_)
        keys_ = std::make_unique<KeyIndex>();
    if (!raw->key.empty() && !keys_->add(raw->key, raw))
        raise(err::DuplicateKey);
    slots_.insert(slots_.begin() + position, std::move(slot));
    return *raw;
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
    const auto it = slots_.begin() + (position - 1);
    if (!(*it)->key.empty())
        keys_->erase((*it)->key);
    // The slot goes after the list no longer holds it, so an item's destructor sees a consistent list.
    std::unique_ptr<CollectionSlot> removed = std::move(*it);
    slots_.erase(it);
}

void CollectionCore::remove(std::string_view key) {
    if (!find(key))
        raise(err::InvalidProcedureCall);
    remove(positionOf(std::string(key)) + 1);
}

void CollectionCore::clear() noexcept {
    auto removed = std::move(slots_);
    slots_.clear();
    if (keys_)
        keys_->clear();
}

} // namespace com::detail
