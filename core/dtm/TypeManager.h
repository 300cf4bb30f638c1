#pragma once
// The DTM's device types as the kernel reaches them. No definition files are scanned yet, so it
// knows no device type and gives no DTM information document.

#include "com/Object.h"
#include "plinth/IDtmCustomizedTypes.h"

#include <memory>
#include <string>

namespace PandevDtm {

class Main;

class TypeManager : public com::Object, public plinth::IDtmCustomizedTypes {
public:
    static constexpr const char* ProgId = "PandevDtm.TypeManager";
    static constexpr const char* ClassId = "{84520F37-2721-437C-AB72-F17791F13AB8}";

    // The owning DTM object, held weakly (it owns this object).
    void MainDtm(const std::shared_ptr<Main>& main) { m_mainDtm = main; }
    std::shared_ptr<Main> MainDtm() const { return m_mainDtm.lock(); }

    // --- IDtmCustomizedTypes ---
    void InitTypes(const std::string& systemTag, std::weak_ptr<plinth::PlinthDtmMessageHandler> messageHandler,
                   std::shared_ptr<xml::SchemaCache> schemaCache) override;
    std::string GetInformation() override;
    std::string GetErrorMessage() override;

    const std::string& systemTag() const { return m_sSystemTag; }

private:
    std::weak_ptr<Main> m_mainDtm;
    std::string m_sSystemTag;
    std::weak_ptr<plinth::PlinthDtmMessageHandler> m_objMessageHandler; // the kernel
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
};

} // namespace PandevDtm
