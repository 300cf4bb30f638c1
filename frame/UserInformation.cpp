#include "frame/UserInformation.h"

#include "xml/Document.h"

namespace frame {

std::string UserInformation::document() const {
    xml::Document doc = xml::Document::create();
    xml::Node root = doc.createElement("FDT");
    doc.setDocumentElement(root);
    xml::Node user = doc.createElement("UserInformation");
    user.setAttribute("userLevel", std::to_string(userLevel));
    user.setAttribute("userName", userName);
    user.setAttribute("projectName", projectName);
    user.setAttribute("administrator", administrator ? "1" : "0");
    user.setAttribute("oemService", oemService ? "1" : "0");
    root.appendChild(user);
    return root.xml();
}

} // namespace frame
