#pragma once

#include <string>

namespace models {

// What sets one model's loader apart from the others.
struct LoaderSettings {
    std::string rootElement;       // "ServiceEntriesList": looked up on the document, named in messages
    std::string schemaFile;        // "ServiceEntriesSchema.xml": "x-schema:" namespace, writing message
    bool registersSchemas = true;  // HasSchema/AddSchema of the model schema and the FDT data types
    bool writesNamespaces = true;  // "xmlns" and "xmlns:fdt" on a new root
};

}  // namespace models
