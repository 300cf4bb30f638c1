#pragma once

#include "AlertLexicon/CXML_FDT.h"
#include "common/Loader.h"
#include "common/LoaderSettings.h"

namespace AlertLexicon {

struct AlertLexiconModel {
    using Root = CXML_FDT;
    static const models::LoaderSettings& settings();
};

// LoadXML/Load(text or file, p_obj_FDT, p_obj_XMLManager),
// GenerateXML/Generate(text or file, p_obj_FDT), errorString.
using CXMLLoad = models::Loader<AlertLexiconModel>;

}  // namespace AlertLexicon
