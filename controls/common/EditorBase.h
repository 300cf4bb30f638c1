#pragma once
// What the editors share: the DTM they are opened on, the kernel and its services they take from
// it in Init, the resource texts of the editors, and a schema cache of their own on the frame's
// schema folder. An editor derives from it, takes the kernel first in its Init and drops what it
// holds in its PrepareToRelease.
//
// The frame owns the editor and the DTM. The editor refers to its DTM weakly and holds the kernel
// and its services until its release drops them.

#include "fdt/IDtmActiveXControl.h"
#include "ui/UserControl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plinth {
class DtmControlSupport;
class IGUISupport;
class PlinthDtmMain;
class ResourceServer;
class UserMessageService;
} // namespace plinth
namespace xml {
class SchemaCache;
}
namespace com {
class Error;
}

namespace controls {

class EditorBase : public ui::UserControl, public fdt::IDtmActiveXControl {
public:
    ~EditorBase() override;

protected:
    EditorBase();

    // Keeps the DTM and takes its kernel with the kernel's control support, resource server and
    // user-message service, then the invoke id; raises 91 naming what is missing.
    void takeKernel(std::weak_ptr<com::Object> dtm, const std::string& invokeId);
    // The DTM's GUI support; raises 91 once the DTM is gone.
    std::shared_ptr<plinth::IGUISupport> guiSupport() const;
    // A schema cache of the editor's own on the frame's schema folder, with the editor's schema
    // (a path below the program folder, "\..\XML\X.xml").
    void createSchemaCache(std::string_view schema);
    // The text of a resource id from the editors' resources in the user's language.
    std::string text(int16_t id) const;
    // Shows an error that one of the editor's handlers raised, with its number and description.
    void showHandlerFailure(const com::Error& failure) const;

    std::weak_ptr<com::Object> m_objDtm;
    std::shared_ptr<plinth::PlinthDtmMain> m_objPlinthDtm;
    std::shared_ptr<plinth::DtmControlSupport> m_objDtmControlSupport;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::string m_strInvokeId;
    std::string m_strResourceBase;
};

} // namespace controls
