#pragma once

#include "common/Attribute.h"
#include "common/Element.h"

#include <string>

namespace WireLog {

// The beginning of a communication step, a request sent: when, by whom and with which frame.
class CXML_BeginTrace : public models::Element {
public:
    const std::string& timeStamp() const { return m_timeStamp.value; }
    const std::string& senderId() const { return m_senderId.value; }
    const std::string& frame() const { return m_frame.value; }

    void timeStamp(std::string value) { m_timeStamp.put(std::move(value)); }
    void senderId(std::string value) { m_senderId.put(std::move(value)); }
    void frame(std::string value) { m_frame.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_timeStamp;
    models::TextAttribute m_senderId;
    models::TextAttribute m_frame;
};

} // namespace WireLog
