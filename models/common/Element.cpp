#include "common/Element.h"

#include <array>
#include <forward_list>
#include <optional>
#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "xml/XmlHelper.h"

namespace models {

void Element::LoadElement(xml::Node p_xmlNode)
{
    const ElementLayout& laidOut = layout();
    // Every declared attribute is found in one pass over the element's attributes; they are
    // still read in declaration order, between the kinds of child, as before.
    constexpr std::size_t kMostOnStack = 16;
    std::array<std::optional<std::string_view>, kMostOnStack> onStack;
    std::vector<std::optional<std::string_view>> onHeap;
    std::span<std::optional<std::string_view>> texts(onStack.data(), laidOut.attributeNames().size());
    if (texts.size() > kMostOnStack) {
        onHeap.resize(texts.size());
        texts = onHeap;
    }
    std::forward_list<std::string> scratch;
    if (!texts.empty()) {
        xml::XmlHelper::AttributeTexts(p_xmlNode, laidOut.attributeNames(), texts, scratch);
    }
    for (const ElementField& f : laidOut.fields()) {
        if (f.kind == ElementField::Kind::Attribute) {
            if (const auto& text = texts[f.attributeNumber]) {
                f.read(*this, *text, f);
            }
        } else {
            xml::XmlHelper::ForEachChild(p_xmlNode, f.name, [&](const xml::Node& child) { f.loadChild(*this, child); });
        }
    }
}

namespace {

void storeAttribute(Element& element, const ElementField& f, xml::XmlHelper& helper, const xml::Node& node)
{
    if (f.defaultText) {
        helper.SetOrCreateAttribute(node, f.name, std::string_view(*f.defaultText), f.xdrType);
    }
    // A flag that is down leaves the node as it is, so the writer need not be asked.
    if (f.defined(element)) {
        if (f.text) {
            helper.SetOrCreateAttribute(node, f.name, std::string_view(f.text(element)), f.xdrType);
        } else {
            helper.SetOrCreateAttributeIfDefined(node, f.name, f.value(element), true, f.xdrType);
        }
    }
}

}  // namespace

void Element::StoreElement(xml::Node p_xmlNode)
{
    xml::XmlHelper helper;
    for (const ElementField& f : layout().fields()) {
        if (f.kind == ElementField::Kind::Attribute) {
            storeAttribute(*this, f, helper, p_xmlNode);
        } else {
            f.storeChildren(*this, helper, p_xmlNode, f);
        }
    }
}

void Element::StoreElementWithoutChildren(xml::Node p_xmlNode)
{
    xml::XmlHelper helper;
    const std::vector<xml::StorableElement*> none;
    for (const ElementField& f : layout().fields()) {
        if (f.kind == ElementField::Kind::Attribute) {
            storeAttribute(*this, f, helper, p_xmlNode);
        } else {
            helper.CreateElements(p_xmlNode, f.name, none, f.prefix);
        }
    }
}

bool Element::storedAsLaidOut() const { return layout().storedAsLaidOut(typeid(*this)); }

void Element::WriteElement(xml::ElementWriter& writer)
{
    const ElementLayout& laidOut = layout();
    if (!laidOut.storedAsLaidOut(typeid(*this))) {
        writer.decline();
        return;
    }
    const auto& fields = laidOut.fields();
    for (const ElementField& f : fields) {
        if (f.kind != ElementField::Kind::Attribute) {
            continue;
        }
        if (f.defaultText) {
            writer.attribute(f.name, std::string_view(*f.defaultText), f.xdrType);
        }
        if (f.defined(*this)) {
            if (f.text) {
                writer.attribute(f.name, std::string_view(f.text(*this)), f.xdrType);
            } else {
                writer.attribute(f.name, f.value(*this), f.xdrType);
            }
        }
    }
    writer.begin();
    WriteChildren(writer);
    writer.close();
}

void Element::WriteChildren(xml::ElementWriter& writer)
{
    for (const ElementField& f : layout().fields()) {
        if (f.kind == ElementField::Kind::Children) {
            f.writeChildren(*this, writer, f);
        }
    }
}

}  // namespace models
