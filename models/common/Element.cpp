#include "common/Element.h"

#include "xml/XmlHelper.h"

namespace models {

void Element::LoadElement(xml::Node p_xmlNode)
{
    for (const ElementField& f : layout().fields()) {
        if (f.kind == ElementField::Kind::Attribute) {
            if (xml::Node attribute = p_xmlNode.getNamedItem(f.name)) {
                f.read(*this, attribute, f);
            }
        } else {
            for (xml::Node child : p_xmlNode.selectNodes(f.name)) {
                f.loadChild(*this, child);
            }
        }
    }
}

void Element::StoreElement(xml::Node p_xmlNode)
{
    xml::XmlHelper helper;
    for (const ElementField& f : layout().fields()) {
        if (f.kind == ElementField::Kind::Attribute) {
            if (f.defaultText) {
                helper.SetOrCreateAttribute(p_xmlNode, f.name, std::string_view(*f.defaultText), f.xdrType);
            }
            // A flag that is down leaves the node as it is, so the writer need not be asked.
            if (f.defined(*this)) {
                if (f.text) {
                    helper.SetOrCreateAttribute(p_xmlNode, f.name, std::string_view(f.text(*this)), f.xdrType);
                } else {
                    helper.SetOrCreateAttributeIfDefined(p_xmlNode, f.name, f.value(*this), true, f.xdrType);
                }
            }
        } else {
            f.storeChildren(*this, helper, p_xmlNode, f);
        }
    }
}

}  // namespace models
