#pragma once

#include "com/Object.h"
#include "common/ElementLayout.h"
#include "xml/Node.h"
#include "xml/StorableElement.h"

namespace models {

// Base of every element class of the model libraries. LoadElement and StoreElement walk the
// class's layout (its attributes and kinds of child in declaration order); neither traps
// errors: they reach the caller, and in the end the loader.
class Element : public com::Object, public xml::StorableElement {
public:
    // Reads each attribute found (member and flag set; absent ones stay as they were), then
    // appends a new object per child element of each kind, in document order.
    void LoadElement(xml::Node p_xmlNode) override;

    // Writes each attribute (its default first, then the value when its flag is set), then
    // replaces the node's child elements of each kind by the collection's items.
    void StoreElement(xml::Node p_xmlNode) override;

protected:
    virtual const ElementLayout& layout() const = 0;
};

}  // namespace models
