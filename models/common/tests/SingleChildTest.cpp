#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestStation.h"
#include "common/Children.h"
#include "common/SingleChild.h"

namespace {

using Tap = station::CXML_Tap;

std::shared_ptr<Tap> tap(int16_t level)
{
    auto made = std::make_shared<Tap>();
    made->level(level);
    return made;
}

// The steps of each case, the same on either kind of child.
constexpr int kCases = 8;
template<class Kind>
void run(Kind& kind, int number)
{
    switch (number) {
    case 0: // nothing done
        break;
    case 1: // one item put
        kind.putSingle(tap(1));
        break;
    case 2: // one item put in place of another
        kind.putSingle(tap(1));
        kind.putSingle(tap(2));
        break;
    case 3: // nothing put in place of the one item: an empty collection
        kind.putSingle(tap(1));
        kind.putSingle(nullptr);
        break;
    case 4: // the collection asked for, then added to: two items, no single one
        kind.putSingle(tap(1));
        kind.get()->Add(tap(2));
        break;
    case 5: // with two held, a put adds a third
        kind.putSingle(tap(1));
        kind.get()->Add(tap(2));
        kind.putSingle(tap(3));
        break;
    case 6: // a collection put replaces the one item
        kind.putSingle(tap(1));
        kind.put(std::make_shared<models::ElementCollection<Tap>>());
        kind.get()->Add(tap(4));
        break;
    case 7: // dropped: nothing held, then an item again
        kind.putSingle(tap(1));
        kind.drop();
        kind.putSingle(tap(5));
        break;
    default:
        break;
    }
}

// What a caller sees: whether it exists, its single item, then every item of its collection.
template<class Kind>
std::vector<int> seen(Kind& kind)
{
    std::vector<int> levels{kind.exists() ? 1 : 0};
    const auto single = kind.single();
    levels.push_back(single ? single->level() : -1);
    levels.push_back(kind.exists() ? 1 : 0);
    for (const auto& item : *kind.get()) {
        levels.push_back(item->level());
    }
    return levels;
}

// The one child held without a collection answers every call as the collection would.
TEST(SingleChild, AnswersAsChildren)
{
    for (int number = 0; number < kCases; ++number) {
        models::Children<Tap> children;
        models::SingleChild<Tap> single;
        run(children, number);
        run(single, number);
        EXPECT_EQ(seen(single), seen(children)) << "case " << number;
    }
}

// The collection asked for holds the one item, and the item is the same object.
TEST(SingleChild, CollectionHoldsTheItemHeldAlone)
{
    models::SingleChild<Tap> single;
    const auto item = tap(7);
    single.putSingle(item);
    EXPECT_EQ(single.single(), item);
    const auto collection = single.get();
    ASSERT_EQ(collection->Count(), 1);
    EXPECT_EQ(collection->Item(1), item);
    EXPECT_EQ(single.single(), item);
    EXPECT_EQ(single.get(), collection);
}

}  // namespace
