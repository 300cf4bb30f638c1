#pragma once

#include "ScreenPlan/CXML_Device.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace ScreenPlan {

// Screen descriptions: root "Device", validated against "ScreenPlanSchema.xml".
struct ScreenPlanModel {
    using Root = CXML_Device;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_Device, p_obj_XMLManager),
// GenerateXML/Generate(text or file, p_obj_Device), errorString.
using CXMLLoad = models::Loader<ScreenPlanModel>;

}  // namespace ScreenPlan
