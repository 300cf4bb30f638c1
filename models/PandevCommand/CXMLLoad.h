#pragma once

#include "PandevCommand/CXML_FDT.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace PandevCommand {

struct CommandDefinitionModel {
    using Root = CXML_FDT;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_FDT, p_obj_XMLManager), GenerateXML/Generate(text or file,
// p_obj_FDT), errorString. A loader that holds a document rewrites it: write a new root with a
// fresh loader.
using CXMLLoad = models::Loader<CommandDefinitionModel>;

}  // namespace PandevCommand
