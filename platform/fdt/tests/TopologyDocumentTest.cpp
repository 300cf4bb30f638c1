// The frame's topology answers through their converter: what it writes validates against the
// shipped schema and reads back in the frame's order.
#include "fdt/SystemTagList.h"

#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(TopologyDocument, SystemTagsTravelInTheFramesOrder) {
    auto parents = std::make_shared<fdt::SystemTagList>();
    for (const char* tag : {"Gateway <2>", "HART-MUX-1"}) {
        auto entry = std::make_shared<fdt::SystemTag>();
        entry->setSystemTag(tag);
        parents->SystemTags()->Add(std::move(entry));
    }
    fdt::TopologyConverter converter;
    std::string text;
    ASSERT_TRUE(converter.Write(parents, text)) << converter.errorString();
    EXPECT_NE(text.find("<FDT xmlns=\"x-schema:DTMTopologySchema.xml\""), std::string::npos) << text;

    auto cache = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<fdt::SystemTagList> read;
    ASSERT_TRUE(converter.Read(text, read, cache)) << converter.errorString();
    ASSERT_EQ(read->SystemTags()->Count(), 2);
    EXPECT_EQ(read->SystemTags()->Item(1)->systemTag(), "Gateway <2>");
    EXPECT_EQ(read->SystemTags()->Item(2)->systemTag(), "HART-MUX-1");

    std::shared_ptr<fdt::SystemTagList> none;
    EXPECT_FALSE(converter.Read("<FDT xmlns=\"x-schema:DTMTopologySchema.xml\"><SystemTag systemTag=\"a\"/></FDT>",
                                none, cache));
    EXPECT_EQ(none, nullptr);
    ASSERT_TRUE(converter.Read("<FDT xmlns=\"x-schema:DTMTopologySchema.xml\"><SystemTagList/></FDT>", none, cache));
    EXPECT_EQ(none->SystemTags()->Count(), 0);
}

} // namespace
