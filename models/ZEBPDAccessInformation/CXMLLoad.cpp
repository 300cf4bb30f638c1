/*
 * Supplies the access information loader's settings from one static object, built on the first
 * call and returned by reference.
 */
#include "ZEBPDAccessInformation/CXMLLoad.h"

namespace ZEBPDAccessInformation {

const models::LoaderSettings& AccessInformationModel::settings()
{
    static const models::LoaderSettings settings{"Information", "ZEBAccessInformationSchema.xml", true, true};
    return settings;
}

}  // namespace ZEBPDAccessInformation
