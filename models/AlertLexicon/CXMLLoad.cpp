#include "AlertLexicon/CXMLLoad.h"

namespace AlertLexicon {

const models::LoaderSettings& AlertLexiconModel::settings()
{
    static const models::LoaderSettings settings{"FDT", "AlertLexiconSchema.xml", true, true};
    return settings;
}

}  // namespace AlertLexicon
