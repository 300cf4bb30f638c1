/*
 * Lays out a parameter for reading and writing: plain attributes first, then the FDT variable, the
 * functions and the commands. The order of the builder calls sets the order in the written text,
 * which the full-list test compares literally, so moving a call changes the output. The fdt prefix
 * is part of the names given here.
 */
#include "CommandArgs/CXML_Parameter.h"

#include "common/LayoutBuilder.h"

namespace CommandArgs {

const models::ElementLayout& CXML_Parameter::layout() const
{
    // "dirty" comes last, after the children, when reading and when writing.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Parameter>()
        .attribute<&CXML_Parameter::m_nodeId>("nodeId", "id")
        .attribute<&CXML_Parameter::m_opc>("opc", "boolean")
        .attribute<&CXML_Parameter::m_persistent>("persistent", "boolean")
        .attribute<&CXML_Parameter::m_internal>("internal", "boolean")
        .attribute<&CXML_Parameter::m_tableCode>("tableCode", "ui1")
        .attribute<&CXML_Parameter::m_size>("size", "ui1")
        .attribute<&CXML_Parameter::m_id>("fdt:id", "string")
        .children<&CXML_Parameter::m_DtmVariable>("fdt:DtmVariable", "fdt")
        .children<&CXML_Parameter::m_Functions>("Functions")
        .children<&CXML_Parameter::m_Commands>("Commands")
        .attribute<&CXML_Parameter::m_dirty>("dirty", "boolean")
        .build();
    return layout;
}

}  // namespace CommandArgs
