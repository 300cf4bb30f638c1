/*
 * Fixes the root tag, the schema file and the switches for the loader of parameter lists.
 */
#include "CommandArgs/CXMLLoad.h"

namespace CommandArgs {

const models::LoaderSettings& VariableListModel::settings()
{
    static const models::LoaderSettings settings{"Parameters", "CommandArgsSchema.xml", true, true};
    return settings;
}

}  // namespace CommandArgs
