#pragma once
// The request documents the communication object sends to the parent channel, as HART
// communication documents. Each gives the empty text when its document cannot be made.

#include <memory>
#include <string>
#include <string_view>

namespace xml {
class SchemaCache;
}

namespace PandevComm {

// A disconnect request of the channel's connection.
std::string DisconnectRequestDocument(std::string_view communicationReference);

// The caller's transaction request (a request record's data) sent over the channel's connection:
// the same document with the channel's communication reference. A text that does not read as a
// HART communication document, or holds no transaction request, gives the empty text.
std::string TransactionRequestDocument(std::string_view requestData, std::string_view communicationReference,
                                       const std::shared_ptr<xml::SchemaCache>& schemaCache);

// An abort request; it carries no values.
std::string AbortRequestDocument();

} // namespace PandevComm
