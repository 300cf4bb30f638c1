/*
 * Gives an editor its access to the DTM's kernel and services. takeKernel has to run first:
 * createSchemaCache and text use the kernel and the resource server without testing them. Services
 * are looked up once and then held, while the DTM is locked anew on each guiSupport call, so its
 * disappearance shows up there as an error.
 */
#include "common/EditorBase.h"

#include "fdt/IFdtContainer.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "xml/SchemaCache.h"

#include "com/Error.h"
#include "os/Paths.h"

namespace controls {

EditorBase::EditorBase() = default;

EditorBase::~EditorBase() = default;

void EditorBase::takeKernel(std::weak_ptr<com::Object> dtm, const std::string& invokeId) {
    const std::string source = typeName();
    // Must be set before the next line, because guiSupport locks this member to find the kernel.
    m_objDtm = std::move(dtm);
    m_objPlinthDtm = com::required(guiSupport()->DtmKernel(), source, "The DTM has no kernel");
    // The same object as the kernel, seen through another of its interfaces.
    m_objDtmControlSupport = com::required(std::dynamic_pointer_cast<plinth::DtmControlSupport>(m_objPlinthDtm), source,
                                           "The kernel offers no control support");
    m_objResourceServer = com::required(m_objPlinthDtm->ResourceServer(), source, "The kernel has no resource server");
    m_objUserMessageService =
        com::required(m_objPlinthDtm->UserMessageService(), source, "The kernel has no user-message service");
    m_strInvokeId = invokeId;
    m_strResourceBase = os::programFolder() + "\\EditorResources";
}

std::shared_ptr<plinth::IGUISupport> EditorBase::guiSupport() const {
    // An expired DTM locks to null, and the cast of null is null, so one check covers both a lost
    // DTM and one without GUI support.
    return com::required(std::dynamic_pointer_cast<plinth::IGUISupport>(m_objDtm.lock()), typeName(),
                         "The page has no DTM");
}

void EditorBase::createSchemaCache(std::string_view schema) {
    m_objSchemaCache = std::make_shared<xml::SchemaCache>();
    const auto container = com::required(m_objPlinthDtm->FdtContainer(), typeName(), "The DTM has no frame");
    m_objSchemaCache->SetSchemaPath(container->GetXmlSchemaPath());
    m_objSchemaCache->AddSchema(os::programFolder() + std::string(schema));
}

std::string EditorBase::text(int16_t id) const { return m_objResourceServer->GetText(id, m_strResourceBase); }

void EditorBase::showHandlerFailure(const com::Error& failure) const {
    // The service is null until takeKernel has reached it; a failure before that is not shown.
    if (m_objUserMessageService)
        m_objUserMessageService->ShowError("Error " + std::to_string(failure.number()) + ": " + failure.description(), "");
}

} // namespace controls
