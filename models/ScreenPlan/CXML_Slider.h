/*
 * Holds the variable's name, the two range ends and an optional position for a slider. The typed
 * accessors and the by-name table work on the same members, and nothing here links the members to
 * each other.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ScreenPlan/CXML_Proportions.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// A slider that sets one DTM variable within a range.
class CXML_Slider : public models::Element, public com::Dispatchable {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& text() const { return m_text.value; }
    const std::string& variable() const { return m_variable.value; }
    // Reads 0 when no value has been stored.
    int16_t min() const { return m_min.value; }
    int16_t max() const { return m_max.value; }
    std::shared_ptr<CXML_Proportions> Proportions() { return m_Proportions.single(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }
    void variable(std::string value) { m_variable.put(std::move(value)); }
    // Takes the value as given: min is not compared with max, so the two can be put in either
    // order. A typed caller must fit the value into 16 bits itself; the overflow check belongs to
    // the by-name put.
    void min(int16_t value) { m_min.put(value); }
    void max(int16_t value) { m_max.put(value); }
    void Proportions(std::shared_ptr<CXML_Proportions> value) { m_Proportions.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_text;
    models::TextAttribute m_variable;
    models::Int16Attribute m_min;
    models::Int16Attribute m_max;
    models::Children<CXML_Proportions> m_Proportions;
};

}  // namespace ScreenPlan
