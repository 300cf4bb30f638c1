#include "fdt/CompareResult.h"

#include "fdt/ElementIo.h"

#include <array>
#include <string>
#include <string_view>

namespace fdt {

namespace {

constexpr const char* kCompareResultStatusFlag = "statusFlag";
// The texts by status flag, the empty one for none.
constexpr std::array<std::string_view, 4> kFlagTexts = {"", "equal", "notEqual", "noComparableData"};

} // namespace

void CompareResult::LoadElement(xml::Node node) {
    std::string text;
    io::read(node, kCompareResultStatusFlag, text);
    m_statusFlag = 0;
    for (std::size_t flag = 1; flag < kFlagTexts.size(); ++flag)
        if (text == kFlagTexts[flag])
            m_statusFlag = static_cast<std::int32_t>(flag);
}

void CompareResult::StoreElement(xml::Node node) {
    const bool known = m_statusFlag > 0 && m_statusFlag < static_cast<std::int32_t>(kFlagTexts.size());
    xml::XmlHelper helper;
    io::write(helper, node, kCompareResultStatusFlag, std::string(known ? kFlagTexts[m_statusFlag] : ""));
}

} // namespace fdt
