/*
 * Fixes the root tag and schema file name for service entries, with both switches off.
 */
#include "PDServEntries/CXMLLoad.h"

namespace PDServEntries {

const models::LoaderSettings& ServiceEntriesModel::settings()
{
    static const models::LoaderSettings settings{"ServiceEntriesList", "ServiceEntriesSchema.xml", false, false};
    return settings;
}

}  // namespace PDServEntries
