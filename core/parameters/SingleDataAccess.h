#pragma once
// The frame's single data access: it lists the parameters open to OPC access as item infos and
// reads or writes a few of them by id. It does no HART work of its own: it is a data-access
// client of the DTM object, translates the frame's item lists into access-information and
// parameter-access documents and back, and turns the partial answers (Put) and the end
// (OnAccessFinished) of each request into the one answer the frame gets.
//
// Ownership: Main owns this object and releases it. The object holds Main and the frame's
// receiver of answers weakly, the schema cache and the data set's parameter list until Release;
// the data access gets the object as a weak callback.

#include "core/parameters/InvokeIdParameterHelper.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "dataaccess/IDtmSingleDataAccess.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "plinth/NoticeQueue.h"

#include <memory>
#include <string>
#include <string_view>

namespace dataaccess {
class IZEBDataAccess;
}
namespace fdt {
class CommunicationError;
class ISingleDataAccessResponse;
class Item;
class ItemInfo;
} // namespace fdt
namespace xml {
class SchemaCache;
}
namespace ZEBPDParameterAccess {
class CXML_Parameter;
}

namespace PandevDtm {

class Main;
class ParameterListManager;

class SingleDataAccess : public com::Object,
                         public dataaccess::IDtmSingleDataAccess,
                         public dataaccess::IZEBDataAccessCallback {
public:
    static constexpr const char* ProgId = "PandevDtm.SingleDataAccess";
    static constexpr const char* ClassId = "{503B8C3F-1940-4E3C-9DA3-7B908A299075}";

    // A read is refused while more requests than this are pending (the pending ones are then
    // aborted), a write while more than kMaxPendingBeforeWrite are.
    static constexpr long kMaxPendingBeforeRead = 10;
    static constexpr long kMaxPendingBeforeWrite = 5;

    using ItemInfoCollection = com::Collection<std::shared_ptr<fdt::ItemInfo>>;
    using ItemCollection = com::Collection<std::shared_ptr<fdt::Item>>;
    using RequestCollection = com::Collection<std::shared_ptr<InvokeIdParameterHelper>>;

    SingleDataAccess();
    ~SingleDataAccess() override;
    SingleDataAccess(const SingleDataAccess&) = delete;
    SingleDataAccess& operator=(const SingleDataAccess&) = delete;

    // Keeps the DTM object (it owns this object) and the frame's receiver of answers (nothing
    // when the frame offers none), both weakly, takes the system tag from the DTM object and
    // the schema cache from its kernel, and registers the schemas of the exchanged documents.
    virtual void Initialize(const std::shared_ptr<Main>& dtm,
                            std::weak_ptr<fdt::ISingleDataAccessResponse> fdtSingleDataAccess);
    // Disconnects and drops every reference; pending requests are forgotten without an answer.
    virtual void Release();

    // --- IDtmSingleDataAccess ---
    std::string GetItemInfoList() override;
    bool ReadRequest(const std::string& invokeId, const std::string& applicationId,
                     const std::string& itemInfoList) override;
    bool WriteRequest(const std::string& invokeId, const std::string& applicationId,
                      const std::string& itemList) override;

    // --- IZEBDataAccessCallback ---
    bool Put(const std::string& parameterAccess, const std::string& invokeId) override;
    std::string Get(const std::string& accessInformation) override;
    void OnAccessFinished(const std::string& invokeId, bool result) override;
    void OnAbort(const std::string& reference) override;
    void OnError(long errorType, const std::string& description) override;
    void DTMStatus(long status) override;
    void OnGUIParameterChanged(const std::string& parameterAccess) override;

    // The end the DTM's record of accepted requests tells (see plinth::AcceptedRequests): the
    // request's answer goes out now, with the values received so far and the rest failed when
    // the result is False.
    void EndRequest(const std::string& invokeId, bool result);

    const std::string& systemTag() const { return m_sSystemTag; }
    std::shared_ptr<fdt::ISingleDataAccessResponse> responder() const { return m_objResponder.lock(); }
    bool initialized() const { return !m_dtm.expired(); }
    bool connected() const { return m_bConnected; }
    // The pending requests, keyed by the invoke id trimmed and upper-cased.
    const std::shared_ptr<RequestCollection>& pendingRequests() const { return m_objInvIdCol; }

private:
    // Connects when not connected yet; a refused connect is tried again on the next call.
    bool connectOnDemand();
    // The DTM object as the data access; raises 91 when it is gone.
    std::shared_ptr<dataaccess::IZEBDataAccess> dataAccess() const;
    // The error report of the kernel: the system tag and the text.
    void reportError(const std::string& text) const;
    // A document read with the schema cache, or written; on failure the loader's reason is
    // reported and the result is False.
    template <class Loader, class Root>
    bool loadOrReport(std::string_view text, std::shared_ptr<Root>& root) const {
        Loader loader;
        if (loader.LoadXML(text, root, m_objSchemaCache))
            return true;
        reportError(loader.errorString());
        return false;
    }
    template <class Loader, class Root>
    bool generateOrReport(const std::shared_ptr<Root>& root, std::string& text) const {
        Loader loader;
        if (loader.GenerateXML(text, root))
            return true;
        reportError(loader.errorString());
        return false;
    }
    // Announces the read to the HART communication object; a failure is only traced.
    void SetOPCReqinPDCOMM();
    // The data set's parameter list, fetched at first use and then kept; nothing when it
    // cannot be had.
    std::shared_ptr<ParameterListManager> parameterList();
    // The name of the item info of the id (trimmed, upper-cased), or "UNKNOWN".
    std::string itemName(std::string_view id) const;
    // The pending request of the invoke id (trimmed, upper-cased); nothing when none is.
    std::shared_ptr<InvokeIdParameterHelper> pendingRequest(std::string_view invokeId) const;
    // The item-info list document; "" when it cannot be had.
    std::string itemInfoListDocument();
    // The items of a request document; nothing, with the reason reported, when it has none.
    std::shared_ptr<ItemCollection> requestedItems(std::string_view document);
    // True when a pending request holds the invoke id's key under an id that the data access
    // takes for another one (they differ in more than letter case).
    bool clashesWithPending(const std::string& invokeId) const;
    // Records the accepted request under its invoke id (trimmed, upper-cased).
    std::shared_ptr<InvokeIdParameterHelper> keepPending(const std::string& invokeId, bool isWrite,
                                                         const ItemCollection& items);
    bool readRequest(const std::string& invokeId, const std::string& itemInfoList);
    bool writeRequest(const std::string& invokeId, const std::string& itemList);
    bool putReceived(const std::string& parameterAccess, const std::string& invokeId);
    std::string newestReceived(const std::string& accessInformation);
    // The request's answer items: what was received for requested ids, then the rest from the
    // data set (result True) or as failed.
    void answerReceived(InvokeIdParameterHelper& request, bool result, ItemCollection& items);
    void answerTheRest(InvokeIdParameterHelper& request, bool result, ItemCollection& items);
    // Sends the answer to the frame; without a receiver, or when the answer cannot be written,
    // the frame gets none.
    // The answer of a request the data access ended goes by the DTM's record of accepted
    // requests, which tells each request's end once; one the record ends goes out at once.
    void finish(const std::string& invokeId, bool result, bool byRecord);
    void sendAnswer(const InvokeIdParameterHelper& request, const std::string& invokeId,
                    const std::shared_ptr<ItemCollection>& items, bool byRecord);
    // 1-based position of the received parameter with that id (trimmed, without regard to
    // case); 0 when none has it.
    long GetColParameterIdIndex(const InvokeIdParameterHelper::ParameterCollection& parameters,
                                std::string_view id) const;
    // Among the received parameters of all pending requests, the one of that id with the
    // latest time; nothing when none has a time.
    std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter> GetNewestParameter(std::string_view id) const;
    // Code 7, "Internal Error" and the data set's TAG.
    std::shared_ptr<fdt::CommunicationError> DefaultCommunicationError();
    // Code 7 and the data set's TAG with why the item was not sent.
    std::shared_ptr<fdt::CommunicationError> refusedItemError(const std::string& why);

    std::weak_ptr<Main> m_dtm;
    std::weak_ptr<fdt::ISingleDataAccessResponse> m_objResponder;
    // Answers go out from the loop, never from inside the request or the device's answer.
    std::shared_ptr<plinth::NoticeQueue> m_answers = std::make_shared<plinth::NoticeQueue>();
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::string m_sSystemTag;
    bool m_bConnected = false;
    std::string m_sReference;
    std::shared_ptr<ItemInfoCollection> m_colItemInfos;
    std::shared_ptr<ParameterListManager> m_objParameterList;
    std::shared_ptr<RequestCollection> m_objInvIdCol = std::make_shared<RequestCollection>();
};

} // namespace PandevDtm
