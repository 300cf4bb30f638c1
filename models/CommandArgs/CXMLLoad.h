#pragma once

#include "CommandArgs/CXML_Parameters.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace CommandArgs {

struct VariableListModel {
    using Root = CXML_Parameters;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_Parameters, p_obj_XMLManager), GenerateXML/Generate(text or
// file, p_obj_Parameters), errorString.
using CXMLLoad = models::Loader<VariableListModel>;

}  // namespace CommandArgs
