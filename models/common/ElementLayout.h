#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "com/Variant.h"
#include "xml/Node.h"
#include "xml/QualifiedNames.h"

namespace xml {
class ElementWriter;
class XmlHelper;
}

namespace models {

class Element;

// The attributes and kinds of child of one element class, in declaration order: the order in
// which LoadElement reads and StoreElement writes them. Built once per class by LayoutBuilder;
// the entries reach the members through small functions, so the walk itself is not a template.
struct ElementField {
    enum class Kind { Attribute, Children };

    Kind kind = Kind::Attribute;
    std::string name;                        // qualified name as written, prefix included
    std::string xdrType;                     // attributes: XDR type name handed to the writer
    std::optional<std::string> defaultText;  // attributes written "always, default D"
    std::string prefix;                      // children: "fdt" for FDT data-type elements, else ""

    // Attributes: the number of the name among the layout's attribute names.
    std::size_t attributeNumber = xml::QualifiedNames::npos;
    void (*read)(Element&, std::string_view text, const ElementField&) = nullptr;
    com::Variant (*value)(const Element&) = nullptr;
    bool (*defined)(const Element&) = nullptr;
    // Attributes held as text: the text itself, so writing it needs no value in between.
    const std::string& (*text)(const Element&) = nullptr;

    // Children.
    void (*loadChild)(Element&, const xml::Node& child) = nullptr;
    void (*storeChildren)(Element&, xml::XmlHelper&, const xml::Node& node, const ElementField&) = nullptr;
    // The same items written as text; declines the writer for an item that is no Element.
    void (*writeChildren)(Element&, xml::ElementWriter&, const ElementField&) = nullptr;
};

class ElementLayout {
public:
    ElementLayout() = default;
    explicit ElementLayout(std::vector<ElementField> fields) : m_fields(std::move(fields)) { numberAttributes(); }
    // The layout of class type, whose StoreElement is Element's own when laidOut.
    ElementLayout(std::vector<ElementField> fields, const std::type_info& type, bool laidOut)
        : m_fields(std::move(fields)), m_type(&type), m_laidOut(laidOut)
    {
        numberAttributes();
    }

    const std::vector<ElementField>& fields() const { return m_fields; }
    // The attributes' names, numbered as the fields' attributeNumber says.
    const xml::QualifiedNames& attributeNames() const { return m_attributeNames; }

    // Whether an object of that class stores exactly what the fields say.
    bool storedAsLaidOut(const std::type_info& type) const { return m_laidOut && m_type && *m_type == type; }

private:
    void numberAttributes()
    {
        std::vector<std::string_view> names;
        for (ElementField& f : m_fields) {
            if (f.kind == ElementField::Kind::Attribute) {
                f.attributeNumber = names.size();
                names.push_back(f.name);
            }
        }
        m_attributeNames = xml::QualifiedNames(names);
    }

    std::vector<ElementField> m_fields;
    xml::QualifiedNames m_attributeNames;
    const std::type_info* m_type = nullptr;
    bool m_laidOut = false;
};

}  // namespace models
