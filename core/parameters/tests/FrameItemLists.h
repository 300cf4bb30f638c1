#pragma once
// Item lists as the frame hands them to the single data access, and the answers the stand-in
// frame received, read back from its notices.

#include "fdt/ItemListRoot.h"
#include "frame/host/FdtFrame.h"
#include "os/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PandevDtm::test {

inline std::string itemList(const std::vector<std::shared_ptr<fdt::Item>>& items) {
    auto list = std::make_shared<fdt::ItemList>();
    for (const auto& each : items)
        list->Add(each);
    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemList(list);
    std::string text;
    EXPECT_TRUE(fdt::ItemListLoader().Write(root, text));
    return text;
}

// One answer: "Read response <invoke id>" or "Write response <invoke id>", and its items.
struct FrameAnswer {
    std::string kind;
    std::shared_ptr<fdt::ItemList> items;
};

// The data access answers the frame from the loop: what is due is delivered first.
inline std::vector<FrameAnswer> frameAnswers(const frame::FdtFrame& frame) {
    os::MessageLoop::current().doEvents();
    std::vector<FrameAnswer> found;
    for (const auto& notice : frame.notices()) {
        if (!notice.starts_with("Read response ") && !notice.starts_with("Write response "))
            continue;
        const auto colon = notice.find(": ");
        std::shared_ptr<fdt::ItemListRoot> root;
        fdt::ItemListLoader loader;
        EXPECT_TRUE(loader.Read(notice.substr(colon + 2), root)) << loader.errorString() << "\n" << notice;
        found.push_back({notice.substr(0, colon),
                         root && root->ItemList() ? root->ItemList() : std::make_shared<fdt::ItemList>()});
    }
    return found;
}

} // namespace PandevDtm::test
