#pragma once
// The DTM's function catalogue as the kernel and the DTM object reach it. It offers no
// function yet: the function lists, the page map and the user information come later, so it
// answers as a catalogue without entries and without a known user.

#include "com/Object.h"
#include "plinth/IDtmCustomizedFunctions.h"

#include <memory>
#include <string>

namespace PandevDtm {

class Main;

class FunctionManager : public com::Object, public plinth::IDtmCustomizedFunctions {
public:
    static constexpr const char* ProgId = "PandevDtm.FunctionManager";
    static constexpr const char* ClassId = "{1070A36C-FDB0-4C8B-86C0-F7F366B2409D}";

    // The owning DTM object, held weakly (it owns this object).
    void MainDtm(const std::shared_ptr<Main>& main) { m_mainDtm = main; }
    std::shared_ptr<Main> MainDtm() const { return m_mainDtm.lock(); }

    // --- IDtmCustomizedFunctions ---
    void InitFunctions(const std::string& systemTag, const std::string& userParameter,
                       std::shared_ptr<plinth::UserMessageService> userMessageService,
                       std::shared_ptr<xml::SchemaCache> schemaCache) override;
    // No function document: the catalogue has no entries.
    std::string GetFunctions(const std::string& operationPhase) override;
    std::string ActiveXProgIdForId(long functionId) override;
    std::string GetErrorMessage() override;
    void StateChanged() override;
    bool InvokeFunctionRequest(const std::string& invokeId, long functionId) override;

    // --- _FunctionManager: what the DTM object asks (no user information is evaluated yet) ---
    virtual std::string UserName();
    // The user level as FunctionManagerUserLevel counts it (0 observer .. 3 planning engineer).
    virtual long userLevel();
    virtual std::string TextForUserLevel(long userLevel);
    virtual std::string ProjectName();
    virtual std::string ProjectRelatedPath();
    virtual void ResetFunctions();

    bool initialized() const { return m_bInitialized; }
    const std::string& systemTag() const { return m_sSystemTag; }

private:
    std::weak_ptr<Main> m_mainDtm;
    std::string m_sSystemTag;
    std::string m_sUserParameter;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    bool m_bInitialized = false;
};

} // namespace PandevDtm
