/*
 * Groups the number and extension of a HART command with the collection of its parameters. The
 * number is copied in and out, while the texts and the collection are returned by reference and
 * put by move. The extension stays a string, so nothing in this class reads it as a number.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ScreenPlan/CXML_CmdParam.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// One HART command of a button: its number, its extension as text and its request values.
class CXML_Commands : public models::Element, public com::Dispatchable {
public:
    using CmdParamList = models::Children<CXML_CmdParam>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    int16_t number() const { return m_number.value; }
    const std::string& extension() const { return m_extension.value; }
    // Not const, so code that holds a const command cannot reach its parameters by this call.
    const CmdParamList& CmdParam() { return m_CmdParam.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void number(int16_t value) { m_number.put(value); }
    void extension(std::string value) { m_extension.put(std::move(value)); }
    void CmdParam(CmdParamList value) { m_CmdParam.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::Int16Attribute m_number;
    models::TextAttribute m_extension;
    models::Children<CXML_CmdParam> m_CmdParam;
};

}  // namespace ScreenPlan
