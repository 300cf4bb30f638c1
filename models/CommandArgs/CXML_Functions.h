#pragma once

#include <cstdint>

#include "common/Attribute.h"
#include "common/Element.h"

namespace CommandArgs {

// One DTM function whose pages use the variable.
class CXML_Functions : public models::Element {
public:
    int16_t functionId() const { return m_functionId.value; }
    // Function ids go past 255 (307, 1001, designed screens from 1000); a negative put raises overflow (6).
    void functionId(int16_t value) { m_functionId.put(value); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::UnsignedInt16Attribute m_functionId;
};

}  // namespace CommandArgs
