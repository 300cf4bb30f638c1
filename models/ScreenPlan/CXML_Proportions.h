/*
 * Keeps four independent 32-bit coordinates, reached by typed accessors or by name.
 */
#pragma once

#include <cstdint>

#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Element.h"

namespace ScreenPlan {

// Position and size of a designed control in twips, relative to its container.
class CXML_Proportions : public models::Element, public com::Dispatchable {
public:
    // Reads 0 both for a stored 0 and for a value never put, so the result alone does not tell
    // them apart.
    int32_t left() const { return m_left.value; }
    int32_t top() const { return m_top.value; }
    int32_t height() const { return m_height.value; }
    int32_t width() const { return m_width.value; }

    // Stores the value and raises the flag. With only left put as 10, the element is written as
    // left="10" without the other three.
    void left(int32_t value) { m_left.put(value); }
    void top(int32_t value) { m_top.put(value); }
    void height(int32_t value) { m_height.put(value); }
    void width(int32_t value) { m_width.put(value); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::Int32Attribute m_left;
    models::Int32Attribute m_top;
    models::Int32Attribute m_height;
    models::Int32Attribute m_width;
};

}  // namespace ScreenPlan
