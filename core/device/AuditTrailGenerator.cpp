#include "core/device/AuditTrailGenerator.h"

#include "com/Error.h"
#include "os/Debugger.h"
#include "xml/Document.h"
#include "xml/Node.h"

namespace PandevDtm {

namespace {

std::string eventDescription(int16_t commandNumber, std::string_view text) {
    if (commandNumber < 0)
        return std::string(text);
    return "HART Command: " + std::to_string(commandNumber) + " (" + std::string(text) + ")";
}

std::string render(const std::string& description) {
    auto document = xml::Document::create();
    auto root = document.createElement("AuditTrail");
    document.setDocumentElement(root);
    auto entry = root.appendChild(document.createElement("AuditTrailEntry"));
    auto event = entry.appendChild(document.createElement("Event"));
    event.setAttribute("description", description);
    return document.xml();
}

} // namespace

std::string AuditTrailEvent(int16_t commandNumber, std::string_view text) {
    os::Debugger::output("Audit Trail --> AuditTrailEvent --> Start");
    std::string document;
    com::resumeNext([&] { document = render(eventDescription(commandNumber, text)); });
    os::Debugger::output("Audit Trail --> AuditTrailEvent --> End " + document);
    return document;
}

} // namespace PandevDtm
