/*
 * Builds the screen plan's loader settings once and hands out that same object.
 */
#include "ScreenPlan/CXMLLoad.h"

namespace ScreenPlan {

const models::LoaderSettings& ScreenPlanModel::settings()
{
    static const models::LoaderSettings settings{"Device", "ScreenPlanSchema.xml", true, true};
    return settings;
}

}  // namespace ScreenPlan
