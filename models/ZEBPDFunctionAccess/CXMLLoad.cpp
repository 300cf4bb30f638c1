#include "ZEBPDFunctionAccess/CXMLLoad.h"

namespace ZEBPDFunctionAccess {

const models::LoaderSettings& FunctionAccessModel::settings()
{
    static const models::LoaderSettings settings{"Values", "ZEBFunctionAccessSchema.xml", true, true};
    return settings;
}

}  // namespace ZEBPDFunctionAccess
