#pragma once
// Data sets stored by older revisions of the DTM name several variables differently; they get
// their current names when the stored data set is handed back, so the rest of the DTM only meets
// the current names. A data set that cannot be read or converted is used as it was stored.

#include "fdt/DtmParameterDocument.h"

#include <memory>
#include <string>

namespace xml {
class SchemaCache;
}

namespace PandevDtm {

// The data set to use: renamed when its revision variable ("DTM_REVISION" or
// "ZEB_DTM_REVISION", the first in order) holds a major revision below 3 or nothing, else (and on
// any failure) the text as passed in.
std::string ConvertOlderDataSet(const std::string& dataSet, std::shared_ptr<xml::SchemaCache> schemaCache);

// The data set document to use, read once: what ConvertOlderDataSet's text reads as, without
// reading a current data set twice. Nothing when it cannot be read; error then holds the
// converter's reason.
std::shared_ptr<fdt::DtmParameterDocument> ReadConvertedDataSet(const std::string& dataSet,
                                                                const std::shared_ptr<xml::SchemaCache>& schemaCache,
                                                                std::string& error);

// Gives each variable of the data set the current name of its old one (names compared exactly)
// and the revision variable the revision "5.2.1.0", then writes the document. A rename whose new
// name another variable already has (without regard to case) is skipped. The empty text when the
// document cannot be converted or written.
std::string RenameOldVariables(const std::shared_ptr<fdt::DtmParameterDocument>& document);

} // namespace PandevDtm
