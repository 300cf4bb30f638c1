#pragma once
// A document linked to the device (a "Document" element of the DTM functions document): its
// path, two texts and the programs that can show it.

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

using ViewerList = com::Collection<std::string>;

class DocumentEntry : public com::Object, public xml::StorableElement {
public:
    DocumentEntry();

    const std::string& path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    // The program file names, in order. Never nothing (putting nothing puts an empty list).
    std::shared_ptr<ViewerList> Viewers() const { return m_viewers; }
    void setViewers(std::shared_ptr<ViewerList> viewers);

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_path;
    std::string m_name;
    std::string m_label;
    std::shared_ptr<ViewerList> m_viewers;
};

} // namespace fdt
