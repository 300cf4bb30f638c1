#pragma once
// Reading and writing the "fdt:" attributes and child elements of the FDT data-type objects, so
// every class renders its values the same way.

#include "xml/Node.h"
#include "xml/XmlHelper.h"

#include "com/Date.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fdt::io {

inline constexpr std::string_view kFdtNamespace = "x-schema:FDTDataTypesSchema.xml";

// A new element of the FDT data-types namespace appended to the parent.
xml::Node appendChild(xml::Node parent, std::string_view qualifiedName);
// The first child element of that qualified name; a null node when there is none.
xml::Node firstChild(xml::Node parent, std::string_view qualifiedName);

// Each reader leaves the target unchanged when the attribute is absent and raises com::Error
// when its text is not of the attribute's type.
void read(xml::Node node, std::string_view name, std::string& target);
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
