#pragma once
// A picture of a documentation section (a "Picture" element of a documentation document): the
// full path of its file and its caption.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <string>

namespace fdt {

class DocumentationPicture : public com::Object, public xml::StorableElement {
public:
    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string fileName) { m_fileName = std::move(fileName); }
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption) { m_caption = std::move(caption); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_fileName;
    std::string m_caption;
};

} // namespace fdt
