#pragma once
// Turns an FDT document object into XML text and back, for the documents whose root "FDT" holds
// one element in the namespace of the document's own schema (function list, function call, user
// information, operation phase). The object class names its schema and its element:
//
//   class FunctionCall : ... { static constexpr const char* kSchema = "DTMFunctionCallSchema.xml";
//                              static constexpr const char* kElement = "FunctionCall"; ... };
//   using FunctionCallConverter = DocumentConverter<FunctionCall>;
//
// The element may be an "fdt:" element of the FDT data types (the device-type document's
// "fdt:DtmDeviceType"). A class whose kElement is nullptr is the root "FDT" itself: it reads and
// writes the root's children, for the documents whose root holds one of several elements or
// several optional ones (the compare result, the item lists). A class that names kDeclaration is
// written with that declaration instead of "version='1.0' encoding='UTF-8'". A class that has
// writeDocumentText(std::string&) const appends its whole text there, the text its tree would
// write, and is written so instead (the data set, written at every save).
//
// Both directions answer a Boolean and keep the reason of the last failure in errorString (a
// later success does not clear it). LoadXML and GenerateXML are the same two directions under
// the names that the loaders of the FDT data-type library give them.

#include "fdt/detail/DocumentIo.h"

#include "com/Object.h"
#include "com/Strings.h"

#include <memory>
#include <string>
#include <string_view>

namespace xml {
class SchemaCache;
}

namespace fdt {

namespace detail {
template <class T>
constexpr const char* declarationOf() {
    if constexpr (requires { T::kDeclaration; })
        return T::kDeclaration;
    else
        return kDeclaration;
}

template <class T>
constexpr const char* elementNameOf() {
    return T::kElement ? T::kElement : kRootElement;
}
} // namespace detail

template <class T>
class DocumentConverter : public com::Object {
public:
    const std::string& errorString() const { return m_errorString; }

    // Parses the text with validation against the object's schema (registered in the cache when
    // absent; a cache of its own when none is given; a document without that namespace is only
    // parsed) and hands out a new object. On failure the object argument is not touched.
    bool Read(std::string_view xmlText, std::shared_ptr<T>& object, std::shared_ptr<xml::SchemaCache> cache = nullptr) {
        auto read = std::make_shared<T>();
        if (!detail::readDocument(xmlText, T::kSchema, T::kElement, std::move(cache), *read, m_errorString))
            return false;
        object = std::move(read);
        return true;
    }

    // Writes the object as a new indented XML text with its declaration. On failure the text
    // argument is not touched.
    bool Write(const std::shared_ptr<T>& object, std::string& xmlText) {
        if (!object) {
            m_errorString = com::concat({"Nothing to write as '", detail::elementNameOf<T>(), "'"});
            return false;
        }
        // A document that puts its text together itself is written without a tree.
        if constexpr (requires(const T& source, std::string& text) { source.writeDocumentText(text); })
            return detail::writeDocumentText([&](std::string& text) { object->writeDocumentText(text); }, xmlText,
                                             m_errorString);
        else
            return detail::writeDocument(T::kSchema, T::kElement, detail::declarationOf<T>(), *object, xmlText,
                                         m_errorString);
    }

    bool LoadXML(std::string_view xmlText, std::shared_ptr<T>& root,
                 std::shared_ptr<xml::SchemaCache> cache = nullptr) {
        return Read(xmlText, root, std::move(cache));
    }
    bool GenerateXML(std::string& xmlText, const std::shared_ptr<T>& root) { return Write(root, xmlText); }

private:
    std::string m_errorString;
};

} // namespace fdt
