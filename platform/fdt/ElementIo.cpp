#include "fdt/ElementIo.h"

#include "xml/Document.h"
#include "xml/TypedValue.h"

#include "com/Variant.h"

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

xml::Node appendElement(xml::Node parent, std::string_view qualifiedName)
{
    if (qualifiedName.starts_with("fdt:"))
        return appendChild(parent, qualifiedName);
    return parent.appendChild(parent.ownerDocument().createElement(qualifiedName));
}

void loadStatusInformation(xml::Node parent, EnumeratorEntryList& list)
{
    auto status = firstChild(parent, "fdt:StatusInformation");
    if (!status)
        return;
    for (auto entryNode : status.selectNodes("fdt:EnumeratorEntry")) {
        auto entry = std::make_shared<EnumeratorEntry>();
        entry->LoadElement(entryNode);
        list.Add(std::move(entry));
    }
}

void storeStatusInformation(xml::Node parent, const EnumeratorEntryList& list)
{
    if (list.Count() == 0)
        return;
    auto status = appendChild(parent, "fdt:StatusInformation");
    xml::XmlHelper().CreateElements(status, "fdt:EnumeratorEntry", list, "fdt");
}

void read(xml::Node node, std::string_view name, std::string& target)
{
    if (auto text = attributeText(node, name))
        target = std::move(*text);
}

void read(xml::Node node, std::string_view name, std::optional<std::string>& target)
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
        target = xml::floatingFromText(*text);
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
    put(helper, node, name, com::Variant(xml::floatingText(value)), "string");
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const com::Date& value)
{
    put(helper, node, name, com::Variant(value), "dateTime");
}

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const std::vector<std::uint8_t>& value)
{
    put(helper, node, name, com::Variant(value), "bin.base64");
}

} // namespace fdt::io
