#pragma once

#include "common/Attribute.h"
#include "common/Element.h"

#include <string>

namespace WireLog {

// The end of a communication step, an answer received: when, by whom and with which frame.
class CXML_EndTrace : public models::Element {
public:
    const std::string& timeStamp() const { return m_timeStamp.value; }
    const std::string& receiverId() const { return m_receiverId.value; }
    const std::string& frame() const { return m_frame.value; }

    void timeStamp(std::string value) { m_timeStamp.put(std::move(value)); }
    void receiverId(std::string value) { m_receiverId.put(std::move(value)); }
    void frame(std::string value) { m_frame.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_timeStamp;
    models::TextAttribute m_receiverId;
    models::TextAttribute m_frame;
};

} // namespace WireLog
