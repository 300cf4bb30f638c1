#pragma once
// Reading and writing the "fdt:" attributes and child elements of the FDT data-type objects, so
// every class renders its values the same way.

#include "fdt/EnumeratorEntry.h"

#include "xml/Node.h"
#include "xml/XmlHelper.h"

#include "com/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdt::io {

inline constexpr std::string_view kFdtNamespace = "x-schema:FDTDataTypesSchema.xml";

// A new element of the FDT data-types namespace appended to the parent.
xml::Node appendChild(xml::Node parent, std::string_view qualifiedName);
// The first child element of that qualified name; a null node when there is none.
xml::Node firstChild(xml::Node parent, std::string_view qualifiedName);
// A new element appended to the parent: in the FDT data-types namespace for an "fdt:" name, else
// in the document's own (default) namespace.
xml::Node appendElement(xml::Node parent, std::string_view qualifiedName);

// Puts a new T loaded from the first child element of that name into the target; the target
// keeps what it holds when there is no such child.
template <class T>
void loadChild(xml::Node parent, std::string_view qualifiedName, std::shared_ptr<T>& target)
{
    auto child = firstChild(parent, qualifiedName);
    if (!child)
        return;
    auto item = std::make_shared<T>();
    item->LoadElement(child);
    target = std::move(item);
}

// Stores the object into a new child element of that name; nothing for no object.
template <class T>
void storeChild(xml::Node parent, std::string_view qualifiedName, const std::shared_ptr<T>& item)
{
    if (item)
        item->StoreElement(appendElement(parent, qualifiedName));
}

// The "fdt:StatusInformation" child of a variable, a device status or a documentation entry:
// loading appends its "fdt:EnumeratorEntry" elements to the list; storing writes the child only
// when the list holds entries.
void loadStatusInformation(xml::Node parent, EnumeratorEntryList& list);
void storeStatusInformation(xml::Node parent, const EnumeratorEntryList& list);

// Each reader leaves the target unchanged when the attribute is absent and raises com::Error
// when its text is not of the attribute's type.
void read(xml::Node node, std::string_view name, std::string& target);
// Sets the target when the attribute is present, even with an empty text.
void read(xml::Node node, std::string_view name, std::optional<std::string>& target);
void read(xml::Node node, std::string_view name, bool& target);
void read(xml::Node node, std::string_view name, std::int32_t& target);
void read(xml::Node node, std::string_view name, double& target);
void read(xml::Node node, std::string_view name, com::Date& target);
void read(xml::Node node, std::string_view name, std::vector<std::uint8_t>& target);

void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const std::string& value);
void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, bool value);
void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, std::int32_t value);
void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, double value);
void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const com::Date& value);
void write(xml::XmlHelper& helper, xml::Node node, std::string_view name, const std::vector<std::uint8_t>& value);

} // namespace fdt::io
