#include "fdt/ElementIo.h"

#include "xml/Document.h"
#include "xml/TypedValue.h"

#include "com/Error.h"
#include "com/Variant.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace fdt::io {

namespace {

std::optional<std::string> attributeText(xml::Node node, std::string_view name)
{
    auto attribute = node.getNamedItem(name);
    if (!attribute)
        return std::nullopt;
    return attribute.nodeValue();
}

void put(xml::XmlHelper& helper, xml::Node node, std::string_view name, const com::Variant& value,
         std::string_view xdrType)
{
    helper.SetOrCreateAttribute(node, std::string(name), value, xdrType);
}

} // namespace

xml::Node appendChild(xml::Node parent, std::string_view qualifiedName)
{
    auto child = parent.ownerDocument().createNode(qualifiedName, kFdtNamespace);
    parent.appendChild(child);
    return child;
}

xml::Node firstChild(xml::Node parent, std::string_view qualifiedName)
{
    return parent.selectSingleNode(qualifiedName);
}

void read(xml::Node node, std::string_view name, std::string& target)
{
    if (auto text = attributeText(node, name))
        target = std::move(*text);
}

void read(xml::Node node, std::string_view name, bool& target)
{
    if (auto text = attributeText(node, name))
        target = xml::fromText(*text, "boolean").toBool();
}

void read(xml::Node node, std::string_view name, std::int32_t& target)
{
    if (auto text = attributeText(node, name))
        target = xml::fromText(*text, "i4").toInt32();
}

void read(xml::Node node, std::string_view name, double& target)
{
    if (auto text = attributeText(node, name))
        target = parseDouble(*text);
}

void read(xml::Node node, std::string_view name, com::Date& target)
{
    if (auto text = attributeText(node, name))
        target = xml::fromText(*text, "dateTime").toDate();
}

void read(xml::Node node, std::string_view name, std::vector<std::uint8_t>& target)
{
    if (auto text = attributeText(node, name))
        target = xml::fromText(*text, "bin.base64").bytes();
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const std::string& value)
{
    put(helper, node, name, com::Variant(value), "string");
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, bool value)
{
    put(helper, node, name, com::Variant(value), "boolean");
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, std::int32_t value)
{
    put(helper, node, name, com::Variant(value), "i4");
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, double value)
{
    put(helper, node, name, com::Variant(formatDouble(value)), "string");
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const com::Date& value)
{
    put(helper, node, name, com::Variant(value), "dateTime");
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const std::vector<std::uint8_t>& value)
{
    put(helper, node, name, com::Variant(value), "bin.base64");
}

std::string formatDouble(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double parseDouble(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text == "INF" || text == "+INF")
        return HUGE_VAL;
    if (text == "-INF")
        return -HUGE_VAL;
    if (text == "NaN")
        return std::nan("");
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()
        || std::isnan(value) || std::isinf(value))
        com::raise(com::err::TypeMismatch, "FDTDataTypes", "'" + std::string(text) + "' is no number");
    return value;
}

} // namespace fdt::io
