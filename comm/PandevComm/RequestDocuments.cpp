#include "PandevComm/RequestDocuments.h"

#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"

namespace PandevComm {

namespace {

std::string written(const fdt::HARTCommDocument& document) {
    std::string text;
    fdt::HARTCommXml().GenerateXML(text, document);
    return text;
}

} // namespace

std::string DisconnectRequestDocument(std::string_view communicationReference) {
    fdt::HARTCommDocument document;
    document.disconnectRequest = fdt::HARTCommDocument::DisconnectRequest{std::string(communicationReference)};
    return written(document);
}

std::string TransactionRequestDocument(std::string_view requestData, std::string_view communicationReference,
                                       const std::shared_ptr<xml::SchemaCache>& schemaCache) {
    // A text that cannot be read leaves the document empty: no transaction request to send.
    fdt::HARTCommDocument document;
    fdt::HARTCommXml().LoadXML(requestData, document, schemaCache);
    if (!document.transactionRequest)
        return {};
    document.transactionRequest->communicationReference = std::string(communicationReference);
    return written(document);
}

std::string AbortRequestDocument() {
    fdt::HARTCommDocument document;
    document.abort = true;
    return written(document);
}

} // namespace PandevComm
