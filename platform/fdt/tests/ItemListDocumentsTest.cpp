// The item lists of single data access through their loader: the item infos a DTM offers, the
// items of a request and the items of an answer, each with its time and its value or error.
#include "RoundTrip.h"

#include "fdt/ItemListRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::shared_ptr<fdt::ItemInfo> itemInfo(const char* id, const char* name, fdt::Fdt_dataType dataType) {
    auto info = std::make_shared<fdt::ItemInfo>();
    info->setId(id);
    info->setName(name);
    info->setDataType(dataType);
    info->setElementCount(1);
    info->setReadAccess(true);
    return info;
}

std::shared_ptr<fdt::Item> valueItem(const char* id, double number) {
    auto data = std::make_shared<fdt::NumberData>();
    data->setNumber(number);
    auto value = std::make_shared<fdt::Variant>();
    value->setDataType(fdt::fdt_float);
    value->setByteLength(4);
    value->setNumberData(data);
    auto item = std::make_shared<fdt::Item>();
    item->setId(id);
    item->setTimeStamp("2024-05-17T08:03:09Z");
    item->setValue(value);
    return item;
}

std::shared_ptr<fdt::Item> errorItem(const char* id) {
    auto error = std::make_shared<fdt::CommunicationError>();
    error->setErrorCode(7);
    error->setTag("TT101");
    error->setDescription("Internal Error");
    auto item = std::make_shared<fdt::Item>();
    item->setId(id);
    item->setTimeStamp("1899-12-30T00:00:00Z");
    item->setCommunicationError(error);
    return item;
}

TEST(ItemListDocuments, ItemInfosKeepTheirFieldsAndOrder) {
    auto infos = std::make_shared<fdt::ItemInfoList>();
    infos->Add(itemInfo("id1", "PV", fdt::fdt_float));
    auto tag = itemInfo("ID2", "TAG", fdt::fdt_packedAscii);
    tag->setDescriptor("Tag of the device");
    tag->setWriteAccess(true);
    tag->setPersistent(true);
    infos->Add(tag);
    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemInfoList(infos);

    std::string text;
    const auto read = roundTrip<fdt::ItemListLoader>(root, text);
    ASSERT_TRUE(read);
    EXPECT_NE(text.find("<DtmItemInfo fdt:id=\"ID2\" fdt:name=\"TAG\" fdt:dataType=\"packedAscii\" elementCount=\"1\" "
                        "fdt:descriptor=\"Tag of the device\" fdt:readAccess=\"1\" fdt:writeAccess=\"1\" "
                        "persistent=\"1\"/>"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("DtmItemList>"), std::string::npos) << "no item list was put\n" << text;
    EXPECT_FALSE(read->ItemList());
    ASSERT_EQ(read->ItemInfoList()->Count(), 2);
    const auto& first = *read->ItemInfoList()->Item(1);
    EXPECT_EQ(first.id(), "id1");
    EXPECT_EQ(first.dataType(), fdt::fdt_float);
    EXPECT_EQ(first.elementCount(), 1);
    EXPECT_FALSE(first.writeAccess());
    EXPECT_FALSE(first.persistent());
    EXPECT_TRUE(read->ItemInfoList()->Item(2)->persistent());
}

TEST(ItemListDocuments, ItemsCarryTheirTimeAndAValueOrAnError) {
    auto items = std::make_shared<fdt::ItemList>();
    items->Add(valueItem("A", 5));
    items->Add(errorItem("X"));
    auto request = std::make_shared<fdt::Item>(); // a read request names the id alone
    request->setId("B");
    items->Add(request);
    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemList(items);

    std::string text;
    const auto read = roundTrip<fdt::ItemListLoader>(root, text);
    ASSERT_TRUE(read);
    EXPECT_NE(text.find("<TimeStamp time=\"2024-05-17T08:03:09Z\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<fdt:CommunicationError fdt:errorCode=\"7\" fdt:tag=\"TT101\" "
                        "fdt:description=\"Internal Error\"/>"),
              std::string::npos)
        << text;
    EXPECT_FALSE(read->ItemInfoList());
    const auto& answered = *read->ItemList();
    ASSERT_EQ(answered.Count(), 3);
    const auto& a = *answered.Item(1);
    EXPECT_EQ(a.id(), "A");
    EXPECT_EQ(a.timeStamp(), "2024-05-17T08:03:09Z");
    EXPECT_EQ(a.Value()->byteLength(), 4);
    EXPECT_EQ(a.Value()->NumberData()->number(), 5.0);
    EXPECT_FALSE(a.CommunicationError());
    const auto& x = *answered.Item(2);
    EXPECT_EQ(x.timeStamp(), "1899-12-30T00:00:00Z");
    EXPECT_EQ(x.CommunicationError()->description(), "Internal Error");
    EXPECT_FALSE(x.Value());
    const auto& b = *answered.Item(3);
    EXPECT_EQ(b.timeStamp(), "");
    EXPECT_FALSE(b.Value());
    EXPECT_FALSE(b.CommunicationError());
}

TEST(ItemListDocuments, PutListsAreWrittenEvenEmptyAndBadDocumentsSayWhy) {
    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemInfoList(std::make_shared<fdt::ItemInfoList>());
    root->setItemList(std::make_shared<fdt::ItemList>());
    std::string text;
    const auto read = roundTrip<fdt::ItemListLoader>(root, text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ItemInfoList()->Count(), 0);
    EXPECT_EQ(read->ItemList()->Count(), 0);

    constexpr const char* kRoot = "<FDT xmlns='x-schema:DTMItemListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
    struct Case {
        const char* label;
        std::string text;
        const char* error; // a part of the error text
    };
    const std::vector<Case> cases = {
        {"lists in the wrong order", std::string(kRoot) + "<DtmItemList/><DtmItemInfoList/></FDT>",
         "DtmItemInfoList': This element is not expected"},
        {"unknown data type", std::string(kRoot) + "<DtmItemInfoList><DtmItemInfo fdt:dataType='real'/>"
                                                   "</DtmItemInfoList></FDT>",
         "'real'"},
        {"another document", "<FDT xmlns='x-schema:DTMOnlineCompareSchema.xml'><CompareResult statusFlag='equal'/></FDT>",
         "The document is not one of 'DTMItemListSchema.xml'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fdt::ItemListLoader loader;
        std::shared_ptr<fdt::ItemListRoot> loaded;
        EXPECT_FALSE(loader.LoadXML(c.text, loaded));
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(loader.errorString().empty());
        EXPECT_NE(loader.errorString().find(c.error), std::string::npos) << loader.errorString();
    }
}

} // namespace
