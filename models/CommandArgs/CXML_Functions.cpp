/*
 * Ties the function id to its XML attribute through one layout, built on the first call and then
 * shared.
 */
#include "CommandArgs/CXML_Functions.h"

#include "common/LayoutBuilder.h"

namespace CommandArgs {

const models::ElementLayout& CXML_Functions::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Functions>()
        .attribute<&CXML_Functions::m_functionId>("functionId", "ui1")
        .build();
    return layout;
}

}  // namespace CommandArgs
