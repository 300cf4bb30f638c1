#pragma once
// The frame's single data access (items read and written by id). It gets its answers through
// the DTM's data access, which accepts no client yet, so it lists no item and accepts no request.

#include "com/Object.h"
#include "dataaccess/IDtmSingleDataAccess.h"

#include <memory>
#include <string>

namespace fdt {
class ISingleDataAccessResponse;
}
namespace xml {
class SchemaCache;
}

namespace PandevDtm {

class Main;

class SingleDataAccess : public com::Object, public dataaccess::IDtmSingleDataAccess {
public:
    static constexpr const char* ProgId = "PandevDtm.SingleDataAccess";
    static constexpr const char* ClassId = "{503B8C3F-1940-4E3C-9DA3-7B908A299075}";

    // Keeps the DTM object (it owns this object) and the frame's receiver of answers (nothing
    // when the frame offers none), both weakly, takes the system tag from the DTM object and
    // the schema cache from its kernel.
    virtual void Initialize(const std::shared_ptr<Main>& dtm,
                            std::weak_ptr<fdt::ISingleDataAccessResponse> fdtSingleDataAccess);
    // Drops every reference.
    virtual void Release();

    // --- IDtmSingleDataAccess ---
    std::string GetItemInfoList() override;
    bool ReadRequest(const std::string& invokeId, const std::string& applicationId,
                     const std::string& itemInfoList) override;
    bool WriteRequest(const std::string& invokeId, const std::string& applicationId,
                      const std::string& itemList) override;

    const std::string& systemTag() const { return m_sSystemTag; }
    std::shared_ptr<fdt::ISingleDataAccessResponse> responder() const { return m_objResponder.lock(); }
    bool initialized() const { return !m_dtm.expired(); }

private:
    std::weak_ptr<Main> m_dtm;
    std::weak_ptr<fdt::ISingleDataAccessResponse> m_objResponder;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::string m_sSystemTag;
};

} // namespace PandevDtm
