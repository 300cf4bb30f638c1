/*
 * Checks two live counters: one per class name, kept by InstanceCount members, and one over all
 * Object instances. Scopes drive the tests: counts are read while the locals live and again after
 * the closing brace has destroyed them.
 */
#include "com/InstanceCount.h"

#include "com/Object.h"

#include <gtest/gtest.h>

#include <memory>

namespace com {
namespace {

TEST(InstanceCount, CountsLiveInstancesPerClass) {
    {
        InstanceCount first("TestCountedA");
        InstanceCount second("TestCountedA");
        // Copy construction counts as a new instance, which is why the total is 3 and not 2.
        InstanceCount copy(first);
        InstanceCount other("TestCountedB");
        EXPECT_EQ(InstanceCount::of("TestCountedA"), 3);
        EXPECT_EQ(InstanceCount::of("TestCountedB"), 1);
        second = other; // an assignment keeps each member counting its own class
        EXPECT_EQ(InstanceCount::of("TestCountedA"), 3);
    }
    EXPECT_EQ(InstanceCount::of("TestCountedA"), 0);
    EXPECT_EQ(InstanceCount::of("TestCountedB"), 0);
    EXPECT_EQ(InstanceCount::of("NeverCounted"), 0);
    // up and down return the count after the change, and a name starts from 0 without being
    // registered.
    EXPECT_EQ(InstanceCount::up("TestCountedC"), 1);
    EXPECT_EQ(InstanceCount::up("TestCountedC"), 2);
    EXPECT_EQ(InstanceCount::down("TestCountedC"), 1);
    EXPECT_EQ(InstanceCount::down("TestCountedC"), 0);
}

// Two objects that refer to each other strongly outlive every outside reference; the live
// count shows it.
TEST(InstanceCount, EveryObjectCountsUntilItIsDestroyedSoACycleShows) {
    struct Node : Object {
        std::shared_ptr<Node> next;
        std::weak_ptr<Node> back;
    };
    // The total spans all Objects in the process, so the checks compare with this starting value.
    const long before = Object::liveCount();
    std::weak_ptr<Node> survivor;
    {
        auto owner = std::make_shared<Node>();
        owner->next = std::make_shared<Node>();
        owner->next->back = owner;
        EXPECT_EQ(Object::liveCount(), before + 2);
    }
    EXPECT_EQ(Object::liveCount(), before) << "a weak back reference frees both";
    {
        auto owner = std::make_shared<Node>();
        owner->next = std::make_shared<Node>();
        owner->next->next = owner;
        survivor = owner;
    }
    EXPECT_EQ(Object::liveCount(), before + 2) << "a strong back reference keeps both";
    // Breaks the cycle: the reset frees the second node and with it the strong reference to the
    // first, which then goes when the locked pointer ends.
    survivor.lock()->next.reset();
    EXPECT_EQ(Object::liveCount(), before);
}

} // namespace
} // namespace com
