#pragma once

#include "PDServEntries/CXML_ServiceEntriesList.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace PDServEntries {

// The service-entries document registers no schema and writes no namespace attributes.
struct ServiceEntriesModel {
    using Root = CXML_ServiceEntriesList;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_ServiceEntriesList, p_obj_XMLManager),
// GenerateXML/Generate(text or file, p_obj_ServiceEntriesList), errorString.
using CXMLLoad = models::Loader<ServiceEntriesModel>;

}  // namespace PDServEntries
