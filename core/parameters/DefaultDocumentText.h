#pragma once
// The generated text of a default parameter document, shared by the DTM instances whose default
// documents are alike: the instances of one device type build the same document, and rendering
// it (a thousand variables) was a large part of creating an instance. A document takes a kept
// text only when everything its text is made of equals, field by field, the document that text
// was generated from; otherwise it is generated and kept for the next ones. The text is immutable,
// so no instance sees another's changes: each replaces its own pointer when it writes anew.
//
// One keeper per thread, as the DTMs of a frame live on its thread; it holds the texts weakly
// (the last instance that lets go frees a text) and the images of their variables.

#include <memory>
#include <string>

namespace fdt {
class DtmParameterDocument;
}

namespace PandevDtm {

class ParameterListManager;

class DefaultDocumentText {
public:
    // The text of the document: a kept one when alike, else generated. Nothing, with the
    // writer's error text in error, when the document cannot be written.
    // A variable list not made yet is compared through the shapes of its variables that
    // variables (the list it came from) gives, so that a kept text costs no variable made.
    static std::shared_ptr<const std::string> of(const std::shared_ptr<fdt::DtmParameterDocument>& document,
                                                 std::string& error, ParameterListManager* variables = nullptr);
};

} // namespace PandevDtm
