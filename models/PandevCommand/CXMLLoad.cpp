/*
 * Gives the loader template its settings as one object, built on the first call.
 */
#include "PandevCommand/CXMLLoad.h"

namespace PandevCommand {

const models::LoaderSettings& CommandDefinitionModel::settings()
{
    static const models::LoaderSettings settings{"FDT", "PandevCommandSchema.xml", true, true};
    return settings;
}

}  // namespace PandevCommand
