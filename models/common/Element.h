#pragma once

#include "com/Object.h"
#include "common/ElementLayout.h"
#include "xml/Node.h"
#include "xml/ElementWriter.h"
#include "xml/StorableElement.h"

namespace models {

// Base of every element class of the model libraries. LoadElement and StoreElement walk the
// class's layout (its attributes and kinds of child in declaration order); neither traps
// errors: they reach the caller, and in the end the loader.
//
// An element class holds one models::Attribute<> per attribute (value and presence flag; an
// enumeration as its text) and one models::Children<> per kind of child, exposes typed
// getters and setters, and lists the members once in layout():
//
//   class CXML_MessageEntry : public models::Element {
//   public:
//       int16_t byteIndex() const { return m_byteIndex.value; }
//       void byteIndex(int16_t v) { m_byteIndex.put(v); }
//       int32_t classification() const { return ClassificationFromText(m_classification.value); }
//       void classification(int32_t v) { m_classification.put(ClassificationToText(v)); }
//       std::shared_ptr<CXML_Proportions> Proportions() { return m_Proportions.single(); }
//       void Proportions(std::shared_ptr<CXML_Proportions> v) { m_Proportions.putSingle(std::move(v)); }
//   protected:
//       const models::ElementLayout& layout() const override;   // LayoutBuilder, in the .cpp
//   private:
//       models::Int16Attribute m_byteIndex;
//       models::TextAttribute m_classification;
//       models::Children<CXML_Proportions> m_Proportions;
//   };
class Element : public com::Object, public xml::StorableElement {
public:
    // Reads each attribute found (member and flag set; absent ones stay as they were), then
    // appends a new object per child element of each kind, in document order.
    void LoadElement(xml::Node p_xmlNode) override;

    // Writes each attribute (its default first, then the value when its flag is set), then
    // replaces the node's child elements of each kind by the collection's items.
    void StoreElement(xml::Node p_xmlNode) override;

    // The same as text, for an element the writer has just opened: its attributes as
    // StoreElement sets them on a new element, then its children, then the close. Raises where
    // StoreElement raises. Declines the writer for a class that stores itself otherwise (its
    // own StoreElement, or a class below the one its layout was built for).
    void WriteElement(xml::ElementWriter& writer);
    // Whether WriteElement writes this object (else it is stored into a node).
    bool storedAsLaidOut() const;

    // A rewrite of the node as text, in two halves. StoreElement with every collection empty:
    // the attributes are written into the node and its child elements of each kind leave it.
    void StoreElementWithoutChildren(xml::Node p_xmlNode);
    // Then the children as WriteElement writes them, into the writer that holds the node open.
    void WriteChildren(xml::ElementWriter& writer);

protected:
    virtual const ElementLayout& layout() const = 0;
};

}  // namespace models
