#pragma once

#include "ZEBPDParameterAccess/CXML_Access.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace ZEBPDParameterAccess {

struct ParameterAccessModel {
    using Root = CXML_Access;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_Access, p_obj_XMLManager),
// GenerateXML/Generate(text or file, p_obj_Access), errorString.
using CXMLLoad = models::Loader<ParameterAccessModel>;

}  // namespace ZEBPDParameterAccess
