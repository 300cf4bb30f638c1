#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CommandArgs/CXML_Commands.h"
#include "CommandArgs/CXML_Functions.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"
#include "common/SingleChild.h"
#include "fdt/DtmVariable.h"

namespace CommandArgs {

// One DTM variable: its flags, its FDT variable, the functions that use it and the commands
// that transfer it.
class CXML_Parameter : public models::Element {
public:
    using FunctionsCollection = models::Children<CXML_Functions>::CollectionPtr;
    using CommandsCollection = models::Children<CXML_Commands>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    bool opc() const { return m_opc.value; }
    bool persistent() const { return m_persistent.value; }
    const std::string& id() const { return m_id.value; }
    // The only variable held, or nothing when none or several are held.
    std::shared_ptr<fdt::DtmVariable> DtmVariable() { return m_DtmVariable.single(); }
    const FunctionsCollection& Functions() { return m_Functions.get(); }
    const CommandsCollection& Commands() { return m_Commands.get(); }
    bool dirty() const { return m_dirty.value; }
    bool internal() const { return m_internal.value; }
    int16_t tableCode() const { return m_tableCode.value; }
    int16_t size() const { return m_size.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void opc(bool value) { m_opc.put(value); }
    void persistent(bool value) { m_persistent.put(value); }
    void id(std::string value) { m_id.put(std::move(value)); }
    // Replaces the held variable when exactly one is held, else adds beside the others.
    void DtmVariable(std::shared_ptr<fdt::DtmVariable> value) { m_DtmVariable.putSingle(std::move(value)); }
    void Functions(FunctionsCollection value) { m_Functions.put(std::move(value)); }
    void Commands(CommandsCollection value) { m_Commands.put(std::move(value)); }
    void dirty(bool value) { m_dirty.put(value); }
    void internal(bool value) { m_internal.put(value); }
    // tableCode and size take 0 to 255: a put outside raises overflow (6).
    void tableCode(int16_t value) { m_tableCode.put(value); }
    void size(int16_t value) { m_size.put(value); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::BoolAttribute m_opc;
    models::BoolAttribute m_persistent;
    models::BoolAttribute m_internal;
    models::ByteAttribute m_tableCode;
    models::ByteAttribute m_size;
    models::TextAttribute m_id;
    // A DTM holds thousands of parameters, each with its one variable.
    models::SingleChild<fdt::DtmVariable> m_DtmVariable;
    models::Children<CXML_Functions> m_Functions;
    models::Children<CXML_Commands> m_Commands;
    models::BoolAttribute m_dirty;
};

}  // namespace CommandArgs
