#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestStation.h"
#include "com/Error.h"
#include "common/LayoutBuilder.h"
#include "xml/SchemaCache.h"

namespace {

// Keys each loaded channel by its name, as a model with a keyed collection does; a channel
// that cannot be keyed is left out and the load goes on.
class KeyedStation : public models::Element {
public:
    const models::Children<station::CXML_Channel>::CollectionPtr& Channel() { return m_Channel.get(); }

protected:
    const models::ElementLayout& layout() const override
    {
        static const models::ElementLayout layout = models::LayoutBuilder<KeyedStation>()
            .children<&KeyedStation::m_Channel, &KeyedStation::addLoadedChannel>("Channel")
            .build();
        return layout;
    }

private:
    void addLoadedChannel(std::shared_ptr<station::CXML_Channel> channel)
    {
        const std::string key = channel->name();
        com::resumeNext([&] { m_Channel.get()->Add(std::move(channel), key); });
    }

    models::Children<station::CXML_Channel> m_Channel;
};

TEST(ElementLayout, ChildrenCanBeAddedByTheClassOwnRule)
{
    xml::SchemaCache cache;
    xml::Document parsed;
    ASSERT_TRUE(cache.ParseText(R"(<Station><Channel name="a"/><Channel name="b"/><Channel name="A"/></Station>)", parsed));
    KeyedStation root;
    root.LoadElement(parsed.documentElement());
    ASSERT_EQ(root.Channel()->Count(), 2);
    EXPECT_EQ(root.Channel()->Item("B")->name(), "b");
    EXPECT_EQ(root.Channel()->Item(1)->name(), "a");
}

// Attributes absent from the node leave members and flags as they were.
TEST(ElementLayout, AbsentAttributesKeepTheirMembers)
{
    xml::SchemaCache cache;
    xml::Document parsed;
    ASSERT_TRUE(cache.ParseText(R"(<Station count="4"/>)", parsed));
    station::CXML_Station root;
    root.limit(12);
    root.LoadElement(parsed.documentElement());
    EXPECT_EQ(root.count(), 4);
    EXPECT_EQ(root.limit(), 12);
    EXPECT_EQ(root.nodeId(), "");
}

}  // namespace
