/*
 * Ties the root's one child to the element name "instanceTrace", in a layout built once.
 */
#include "WireLog/CXML_FDT.h"

#include "common/LayoutBuilder.h"

namespace WireLog {

const models::ElementLayout& CXML_FDT::layout() const {
    static const models::ElementLayout layout =
        models::LayoutBuilder<CXML_FDT>().children<&CXML_FDT::m_instanceTrace>("instanceTrace").build();
    return layout;
}

} // namespace WireLog
