#pragma once

#include "xml/Node.h"

namespace xml {

// An object that reads itself from an element and writes itself into one: the model element
// classes and the FDT data-type objects alike, so the writer can store any of them.
class StorableElement {
public:
    virtual ~StorableElement();
    virtual void StoreElement(Node node) = 0;
    virtual void LoadElement(Node node) = 0;
};

} // namespace xml
