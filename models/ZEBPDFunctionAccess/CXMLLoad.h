#pragma once

#include "ZEBPDFunctionAccess/CXML_Values.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace ZEBPDFunctionAccess {

struct FunctionAccessModel {
    using Root = CXML_Values;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_Values, p_obj_XMLManager),
// GenerateXML/Generate(text or file, p_obj_Values), errorString.
using CXMLLoad = models::Loader<FunctionAccessModel>;

}  // namespace ZEBPDFunctionAccess
