#pragma once

#include <memory>
#include <string>

#include "ScreenPlan/CXML_Application.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// The root "Device": the designed screens of one device type.
class CXML_Device : public models::Element, public com::Dispatchable {
public:
    using ApplicationList = models::Children<CXML_Application>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    const ApplicationList& Application() { return m_Application.get(); }
    const std::string& text() const { return m_text.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void Application(ApplicationList value) { m_Application.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }

    // "fdt:version", a later addition to the interface: the file's major and minor revision
    // joined by "." as the designer writes it. Read and written second, after "fdt:nodeId".
    const std::string& version() const { return m_version.value; }
    void version(std::string value) { m_version.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_version;
    models::Children<CXML_Application> m_Application;
    models::TextAttribute m_text;
};

}  // namespace ScreenPlan
