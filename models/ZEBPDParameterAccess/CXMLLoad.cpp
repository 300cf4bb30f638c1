#include "ZEBPDParameterAccess/CXMLLoad.h"

namespace ZEBPDParameterAccess {

const models::LoaderSettings& ParameterAccessModel::settings()
{
    static const models::LoaderSettings settings{"Access", "ZEBParameterAccessSchema.xml", true, true};
    return settings;
}

}  // namespace ZEBPDParameterAccess
