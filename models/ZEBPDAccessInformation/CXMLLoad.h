#pragma once

#include "ZEBPDAccessInformation/CXML_Information.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace ZEBPDAccessInformation {

struct AccessInformationModel {
    using Root = CXML_Information;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_Information, p_obj_XMLManager),
// GenerateXML/Generate(text or file, p_obj_Information), errorString.
using CXMLLoad = models::Loader<AccessInformationModel>;

}  // namespace ZEBPDAccessInformation
