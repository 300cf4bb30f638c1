/*
 * Turns text into nodes and trees into text for the screen tests. The application overload of
 * written wraps its argument in a new Device and goes through the device overload, so both results
 * come from a full generation.
 */
#include "ScreenPlanTestSupport.h"

#include <gtest/gtest.h>

#include "common/testing/ModelTestSupport.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

namespace ScreenPlan::test {

xml::Node unvalidatedRoot(std::string_view text)
{
    // A cache without schemas only parses.
    xml::SchemaCache bare;
    xml::Document document;
    EXPECT_TRUE(bare.ParseText(text, document)) << bare.ParseErrorText(document);
    return document.documentElement();
}

std::string written(const std::shared_ptr<CXML_Device>& device)
{
    CXMLLoad loader;
    std::string text;
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(loader.GenerateXML(text, device)) << loader.errorString();
    return models::testing::fromRoot(text, "Device");
}

std::string written(const std::shared_ptr<CXML_Application>& application)
{
    auto device = std::make_shared<CXML_Device>();
    device->Application()->Add(application);
    const std::string text = written(device);
    // Cutting from the tag to the closing Device keeps the trailing line break but not the leading
    // one.
    const auto from = text.find("<Application");
    const auto to = text.rfind("</Device>");
    return from == std::string::npos ? std::string() : text.substr(from, to - from);
}

}  // namespace ScreenPlan::test
