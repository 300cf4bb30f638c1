/*
 * Exercises the VB-style Collection: 1-based positions, optional keys that ignore case, insertion
 * before or after an item, the errors raised, and loops whose collection changes under them. Most
 * tests start from the three items that abc adds and compare the resulting order through items.
 * The larger key tests use foldCase as the reference for which keys count as equal.
 */
#include "com/Collection.h"

#include "ErrorCheck.h"
#include "com/Strings.h"

#include <cctype>
#include <functional>
#include <map>
#include <string>

using namespace com;

namespace {

std::vector<std::string> items(const Collection<std::string>& c) {
    std::vector<std::string> out;
    for (const auto& item : c)
        out.push_back(item);
    return out;
}

// The third item has no key on purpose, so tests can tell an item's value from a key. Returning
// the same collection lets a test chain a further Add.
Collection<std::string>& abc(Collection<std::string>& c) {
    c.Add("a", "KeyA");
    c.Add("b", "KeyB");
    c.Add("c");
    return c;
}

TEST(Collection, KeysIgnoreCaseAndOrderIsKept) {
    Collection<std::string> c;
    abc(c);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item("keya"), "a");
    EXPECT_EQ(c.Item("KEYB"), "b");
    EXPECT_EQ(c.Item(3), "c");
    EXPECT_TRUE(c.Exists("kEyA"));
    // "c" is an item's value, not a key. Nor does the item without a key answer to the empty key
    // below.
    EXPECT_FALSE(c.Exists("c"));
    EXPECT_FALSE(c.Exists(""));
    EXPECT_EQ(c.KeyOf(1), "KeyA");
    // Item returns a reference, so the assignment replaces the item in place and keeps its key and
    // position.
    c.Item("keyb") = "B";
    EXPECT_EQ(items(c), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(c.Find("nope"), nullptr);
    EXPECT_EQ(*c.Find("KEYA"), "a");
}

// Plain keys are looked up folding as they go; keys beyond ASCII fold as the string functions do.
TEST(Collection, KeysBeyondAsciiIgnoreCaseToo) {
    Collection<std::string> c;
    c.Add("ae", "\xC3\x84nderung");   // "Änderung"
    c.Add("oe", "Gr\xC3\x96SSE");     // "GrÖSSE"
    c.Add("bytes", "Raw\xFF");          // no UTF-8: the byte stays as it is
    EXPECT_EQ(c.Item("\xC3\xA4NDERUNG"), "ae");
    EXPECT_EQ(c.Item("gr\xC3\xB6sse"), "oe");
    EXPECT_EQ(c.Item("RAW\xFF"), "bytes");
    EXPECT_FALSE(c.Exists("Anderung"));
    // A byte that is no UTF-8 matches only itself: FF is not FE.
    EXPECT_FALSE(c.Exists("Raw\xFE"));
    EXPECT_COM_ERROR(c.Add("again", "\xC3\xA4nderung"), err::DuplicateKey);
    c.Remove("GR\xC3\x96SSE");
    EXPECT_FALSE(c.Exists("gr\xC3\xb6sse"));
    EXPECT_EQ(c.Count(), 2);
}

// Keys are compared eight bytes at a time: a capital or a difference in any byte, the last of a
// word or of a short tail included, counts as it would one byte at a time.
TEST(Collection, KeysOfEveryLengthFoldInEveryByte) {
    Collection<int> c;
    std::vector<std::string> keys;
    // With the five characters added, keys run from 6 to 24 bytes: shorter than one eight-byte
    // word, exact multiples and lengths between. The characters @ [ ` { are the neighbours of A-Z
    // and a-z, where a range check that is off by one would show.
    for (int length = 1; length <= 19; ++length)
        keys.push_back(std::string(static_cast<std::size_t>(length), 'Q') + "@[`{Z");
    for (std::size_t i = 0; i < keys.size(); ++i)
        c.Add(static_cast<int>(i), keys[i]);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(c.Item(foldCase(keys[i])), static_cast<int>(i));
        for (std::size_t at = 0; at < keys[i].size(); ++at) {
            std::string other = keys[i];
            other[at] = static_cast<char>(other[at] ^ 0x20); // Q-q, @-`, [-{, Z-z: only letters fold
            EXPECT_EQ(c.Exists(other), std::isalpha(static_cast<unsigned char>(keys[i][at])) != 0) << other;
            // No key contains an x, so this must miss at each position.
            other[at] = 'x';
            EXPECT_FALSE(c.Exists(other)) << other;
        }
    }
    // The literal is split because the E would otherwise be read as a further hex digit of \x9F.
    // The non-ASCII letter sits in the first word, and the last letter alone tells the two lookups
    // apart.
    c.Add(-1, "Stra\xC3\x9F" "E LONGER THAN A WORD");
    EXPECT_EQ(c.Item("STRA\xC3\x9F" "e longer than a word"), -1);
    EXPECT_FALSE(c.Exists("STRA\xC3\x9F" "e longer than a wore"));
}

TEST(Collection, AddBeforeAndAfter) {
    // Each row sets either before or after, by position or by key; {} leaves the other one out.
    const struct {
        const char* name;
        std::optional<Collection<std::string>::Index> before, after;
        std::vector<std::string> expected;
    } cases[] = {
        {"before first", 1L, {}, {"x", "a", "b", "c"}},
        {"before 3", 3L, {}, {"a", "b", "x", "c"}},
        {"after last", {}, 3L, {"a", "b", "c", "x"}},
        {"after 1", {}, 1L, {"a", "x", "b", "c"}},
        {"before key", std::string("keyb"), {}, {"a", "x", "b", "c"}},
        {"after key", {}, std::string("KEYB"), {"a", "b", "x", "c"}},
    };
    for (const auto& t : cases) {
        Collection<std::string> c;
        abc(c).Add("x", "KeyX", t.before, t.after);
        EXPECT_EQ(items(c), t.expected) << t.name;
        // The new key must lead to the new item wherever it was inserted.
        EXPECT_EQ(c.Item("keyx"), "x") << t.name;
    }
}

TEST(Collection, RaisesVbErrors) {
    // Positions outside 1 to Count raise SubscriptOutOfRange, while an unknown or empty key, or
    // before and after given together, raises InvalidProcedureCall. The third argument of Add is
    // before, the fourth after.
    const struct {
        const char* name;
        std::function<void(Collection<std::string>&)> call;
        long error;
    } cases[] = {
        {"duplicate key", [](auto& c) { c.Add("z", "KEYA"); }, err::DuplicateKey},
        {"missing key", [](auto& c) { c.Item("nope"); }, err::InvalidProcedureCall},
        {"empty key", [](auto& c) { c.Item(""); }, err::InvalidProcedureCall},
        {"index 0", [](auto& c) { c.Item(0L); }, err::SubscriptOutOfRange},
        {"index past end", [](auto& c) { c.Item(4L); }, err::SubscriptOutOfRange},
        {"remove missing key", [](auto& c) { c.Remove("nope"); }, err::InvalidProcedureCall},
        {"remove past end", [](auto& c) { c.Remove(4L); }, err::SubscriptOutOfRange},
        {"before missing key", [](auto& c) { c.Add("z", {}, std::string("nope")); }, err::InvalidProcedureCall},
        {"before past end", [](auto& c) { c.Add("z", {}, 4L); }, err::SubscriptOutOfRange},
        {"after 0", [](auto& c) { c.Add("z", {}, std::nullopt, 0L); }, err::SubscriptOutOfRange},
        {"before and after", [](auto& c) { c.Add("z", {}, 1L, 1L); }, err::InvalidProcedureCall},
    };
    for (const auto& t : cases) {
        Collection<std::string> c;
        abc(c);
        EXPECT_COM_ERROR(t.call(c), t.error);
        // A call that raises must leave the items as they were, so arguments have to be checked
        // before anything is changed.
        EXPECT_EQ(items(c), (std::vector<std::string>{"a", "b", "c"})) << t.name << " changed the collection";
    }
}

TEST(Collection, RemoveFreesTheKeyAndKeepsOrder) {
    Collection<std::string> c;
    abc(c);
    c.Remove("KEYA");
    EXPECT_FALSE(c.Exists("KeyA"));
    // The freed key is taken again, in another case, and the item goes to the end: b, c, a2.
    // Removing position 1 then takes b, and the key must still find a2 although it has moved up.
    c.Add("a2", "keya");
    c.Remove(1L);
    EXPECT_EQ(items(c), (std::vector<std::string>{"c", "a2"}));
    EXPECT_EQ(c.Item("KeyA"), "a2");
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Exists("keya"));
    c.Add("again", "KeyA");
    EXPECT_EQ(c.Item(1L), "again");
}

// Many keys added, removed and added again, checked against a plain map of folded keys: every
// key stays found while the index grows and removed keys leave their places behind.
TEST(Collection, KeysStayFoundThroughGrowthAndRemoval) {
    Collection<int> c;
    std::map<std::string, int> expected;
    // Multiples of 3 get "KEY", the others "Key", so the stored keys differ in case from the
    // folded ones looked up later.
    const auto key = [](int n) { return (n % 3 ? "Key" : "KEY") + std::to_string(n); };
    for (int n = 0; n < 2000; ++n) {
        c.Add(n, key(n));
        expected[foldCase(key(n))] = n;
    }
    // Removes 667 keys, the multiples of 3, and leaves 1333.
    for (int n = 0; n < 2000; n += 3) {
        c.Remove(key(n));
        expected.erase(foldCase(key(n)));
    }
    // Multiples of 6 are among the keys just removed, so these 100 additions raise no duplicate
    // error. The negative values tell the new items from the old ones; 1433 items remain.
    for (int n = 0; n < 600; n += 6) {
        c.Add(-n, "key" + std::to_string(n));
        expected[foldCase(key(n))] = -n;
    }
    ASSERT_EQ(c.Count(), static_cast<long>(expected.size()));
    for (int n = 0; n < 2000; ++n) {
        SCOPED_TRACE(key(n));
        const auto it = expected.find(foldCase(key(n)));
        ASSERT_EQ(c.Exists(key(n)), it != expected.end());
        if (it != expected.end()) {
            EXPECT_EQ(c.Item(foldCase(key(n))), it->second);
            // Tried only for keys that are present; for a missing key the Add would succeed and
            // spoil the count.
            EXPECT_COM_ERROR(c.Add(0, key(n)), err::DuplicateKey);
        }
    }
    c.Clear();
    EXPECT_FALSE(c.Exists("key1"));
    c.Add(1, "KEY1");
    EXPECT_EQ(c.Item("key1"), 1);
}

TEST(Collection, IterationSurvivesRemovalOnTheWay) {
    Collection<std::string> c;
    abc(c).Add("d");
    std::vector<std::string> seen;
    // Positions step on regardless of removals. After "a" goes, position 2 holds "c"; after "d"
    // goes, position 3 is past the end, so "b" and "d" are never visited.
    for (auto& item : c) {
        seen.push_back(item);
        if (item == "a")
            c.Remove(1L);     // the next item slides into this position and is skipped, as in VB
        else if (item == "c")
            c.Remove(c.Count()); // the last item goes: the loop ends instead of reading past the end
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(items(c), (std::vector<std::string>{"b", "c"}));
}

TEST(Collection, HoldsObjectsByReference) {
    struct Item : Object {
        int value = 0;
    };
    auto c = std::make_shared<Collection<std::shared_ptr<Item>>>();
    auto item = std::make_shared<Item>();
    c->Add(item, "one");
    item->value = 7;
    EXPECT_EQ(c->Item("ONE")->value, 7);
    // Two owners: the local variable and the one reference in the collection. Remove must release
    // the latter.
    EXPECT_EQ(item.use_count(), 2);
    c->Remove("one");
    EXPECT_EQ(item.use_count(), 1);
}

} // namespace

namespace {

TEST(Collection, ALoopKeepsTheCollectionItStartedOn) {
    auto c = std::make_shared<Collection<std::string>>();
    abc(*c);
    std::vector<std::string> seen;
    // The range is evaluated once, and the assignment in the first pass drops the last outside
    // reference to that collection. The loop itself must therefore keep it alive until all three
    // items are read.
    for (const auto& item : *c) {
        seen.push_back(item);
        c = std::make_shared<Collection<std::string>>(); // the owner replaces its collection mid-loop
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(c->Count(), 0);
}

} // namespace
