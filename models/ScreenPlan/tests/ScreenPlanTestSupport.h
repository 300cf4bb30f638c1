#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ScreenPlan/CXMLLoad.h"
#include "xml/Node.h"

namespace ScreenPlan::test {

// The opening tag of every generated screen description, up to its own attributes.
inline constexpr const char* kOpen =
    R"(<Device xmlns="x-schema:ScreenPlanSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml")";

// The root element of a text parsed without validation: for documents that only LoadElement
// can reach (a "one" child twice, enumeration texts outside the tables).
xml::Node unvalidatedRoot(std::string_view text);

// What a fresh loader writes for the root, from "<Device" on.
std::string written(const std::shared_ptr<CXML_Device>& device);

// The same for a lone application.
std::string written(const std::shared_ptr<CXML_Application>& application);

}  // namespace ScreenPlan::test
