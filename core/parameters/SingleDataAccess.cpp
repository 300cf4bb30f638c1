// The frame's single data access: its life cycle, the item infos and the requests it hands on
// to the data access. The answers are in SingleDataAccess_Answers.cpp.
#include "core/parameters/SingleDataAccess.h"

#include "core/dtm/Main.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/parameters/ParameterManager.h"

#include "PandevComm/HARTComm.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmVariable.h"
#include "fdt/ISingleDataAccessResponse.h"
#include "fdt/ItemListRoot.h"
#include "fdt/Value.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"

#include <unordered_map>
#include <vector>

namespace PandevDtm {

namespace {

// Serves the frame's item list, read and write calls by translating them into documents for the
// data access, and records each accepted request in m_objInvIdCol so that its answer can be
// matched later. Initialize has to run first, because it supplies the DTM object, the receiver of
// answers and the schema cache. The connection is made only when first needed and yields
// m_sReference, which the data access calls here pass along. The item infos gathered for the frame
// are reused by the requests: a read takes item names from them, a write also decides by them
// which items may be sent. Release ends what is pending before it disconnects and drops the
// references.
constexpr const char* kSingleDataAccessClassName = "SingleDataAccess";
constexpr const char* kUnknownName = "UNKNOWN";
// Registered in Initialize, each after the program folder.
constexpr const char* kSingleDataAccessSchemas[] = {"\\..\\XML\\ZEBAccessInformationSchema.xml", "\\..\\XML\\DTMItemListSchema.xml",
                                    "\\..\\XML\\ZEBParameterAccessSchema.xml"};

} // namespace

SingleDataAccess::SingleDataAccess() { MemoryCountInitialized(kSingleDataAccessClassName); }

SingleDataAccess::~SingleDataAccess() {
    Trace("SingleDataAccess --> Class_Terminate", ServiceType::debugSupport);
    MemoryCountTerminated(kSingleDataAccessClassName);
    Trace("SingleDataAccess <-- Class_Terminate", ServiceType::debugSupport);
}

// --- life cycle ---

void SingleDataAccess::Initialize(const std::shared_ptr<Main>& dtm,
                                  std::weak_ptr<fdt::ISingleDataAccessResponse> fdtSingleDataAccess) {
    TraceAlways("SingleDataAccess --> Initialize Started");
    m_dtm = dtm;
    m_objResponder = std::move(fdtSingleDataAccess);
    // A null DTM object is tolerated: the tag stays empty, no schema cache is kept, and later
    // requests are refused because connectOnDemand finds nothing to connect to.
    m_sSystemTag = dtm ? dtm->systemTag() : std::string();
    const auto kernel = dtm ? dtm->DtmKernel() : nullptr;
    m_objSchemaCache = kernel ? kernel->SchemaCache() : nullptr;
    // The entries start with "\..", so they lead to an XML folder beside the program folder:
    // C:\App\Bin gives C:\App\Bin\..\XML\DTMItemListSchema.xml, which is
    // C:\App\XML\DTMItemListSchema.xml.
    if (m_objSchemaCache)
        for (const char* schema : kSingleDataAccessSchemas)
            m_objSchemaCache->AddSchema(os::programFolder() + schema);
    // Starting with an empty collection and a cleared flag lets the object be initialized again
    // after Release; the next request then connects anew.
    m_objInvIdCol = std::make_shared<RequestCollection>();
    m_bConnected = false;
    TraceAlways("SingleDataAccess --> Initialize Ended");
}

void SingleDataAccess::Release() {
    TraceAlways("SingleDataAccess --> Release Started");
    // The frame may close the DTM, and with it this object, inside an answer given here.
    const auto keep = weak_from_this().lock();
    // The frame hears of every request it handed over exactly once: what is still pending when
    // the DTM lets go is answered now, failed, rather than dropped.
    std::vector<std::string> pending;
    // The ids are copied first, since ending a request may change the collection and the loop must
    // not walk it meanwhile.
    if (m_objInvIdCol)
        for (const auto& request : *m_objInvIdCol)
            pending.push_back(request->RequestInvokeId());
    // The requests are ended while the DTM object, the receiver and the parameter list are still
    // held; after the resets below an answer could no longer be built or delivered.
    for (const auto& invokeId : pending)
        com::resumeNext([&] { OnAccessFinished(invokeId, false); });
    // Has to precede the reset of m_objResponder: an answer without a receiver does not reach the
    // frame.
    m_answers->flush();
    // Disconnect needs both the reference and a living DTM object. When Main is already gone, only
    // the local state is dropped.
    if (m_bConnected) {
        if (const auto dtm = m_dtm.lock())
            dtm->Disconnect(m_sReference);
        m_colItemInfos.reset();
        m_bConnected = false;
    }
    m_objParameterList.reset();
    m_objSchemaCache.reset();
    m_objInvIdCol = std::make_shared<RequestCollection>();
    m_objResponder.reset();
    m_answers->clear();
    // From here on initialized() is False and connectOnDemand refuses, so a late request from the
    // frame returns False instead of reaching a released DTM.
    m_dtm.reset();
    TraceAlways("SingleDataAccess --> Release Ended");
}

bool SingleDataAccess::connectOnDemand() {
    if (m_bConnected)
        return true;
    const auto dtm = m_dtm.lock();
    if (!dtm)
        return false;
    // The data access gets a weak callback and so does not keep this object alive.
    // shared_from_this needs an owning shared_ptr, which rules out connecting from the
    // constructor.
    const auto self = std::static_pointer_cast<SingleDataAccess>(shared_from_this());
    m_sReference = dtm->Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback>(self));
    // An empty reference is the sign of a refused connect; the flag then stays False and the next
    // request tries again.
    m_bConnected = !m_sReference.empty();
    return m_bConnected;
}

// m_bConnected stays True when Main goes away without Release, so being connected does not prove
// that the DTM object exists. In that case this raises rather than handing out a null pointer.
std::shared_ptr<dataaccess::IZEBDataAccess> SingleDataAccess::dataAccess() const {
    return com::required(m_dtm.lock(), kSingleDataAccessClassName, "The single data access has no DTM object");
}

void SingleDataAccess::reportError(const std::string& text) const {
    const auto dtm = m_dtm.lock();
    // Without a DTM object or kernel the text is dropped silently; callers signal the failure
    // through their own result.
    if (const auto kernel = dtm ? dtm->DtmKernel() : nullptr)
        kernel->OnErrorMessage(m_sSystemTag, text);
}

std::shared_ptr<ParameterListManager> SingleDataAccess::parameterList() {
    if (m_objParameterList)
        return m_objParameterList;
    const auto dtm = m_dtm.lock();
    const auto kernel = dtm ? dtm->DtmKernel() : nullptr;
    // Only a successful fetch is kept. When the kernel is missing or its manager is of another
    // type, the member stays null and the next call looks again.
    if (const auto manager = kernel ? std::dynamic_pointer_cast<ParameterManager>(kernel->ParameterManager()) : nullptr)
        m_objParameterList = manager->ParameterListManager();
    return m_objParameterList;
}

std::string SingleDataAccess::itemName(std::string_view id) const {
    // Before the item infos have been read, any id yields "UNKNOWN". The lookup uses the
    // normalized key, so " ab1 " finds the entry stored under "AB1".
    const auto* info = m_colItemInfos ? m_colItemInfos->Find(InvokeIdParameterHelper::KeyOf(id)) : nullptr;
    return info ? (*info)->name() : kUnknownName;
}

std::shared_ptr<InvokeIdParameterHelper> SingleDataAccess::pendingRequest(std::string_view invokeId) const {
    // The caller gets shared ownership, so the request it holds stays valid even when it is taken
    // out of the collection meanwhile.
    const auto* request = m_objInvIdCol->Find(InvokeIdParameterHelper::KeyOf(invokeId));
    return request ? *request : nullptr;
}

void SingleDataAccess::SetOPCReqinPDCOMM() {
    // A missing DTM object, an empty kernel list and a first kernel of another type all end as a
    // raised error caught here. The read has already been accepted by then and must not fail
    // because of it.
    const auto failure = com::trap([&] {
        const auto kernels =
            com::required(m_dtm.lock(), kSingleDataAccessClassName, "The single data access has no DTM object")->DtmCommunicationKernels();
        const auto communication = std::dynamic_pointer_cast<PandevComm::HARTComm>(
            kernels.empty() ? nullptr : kernels.front());
        TraceAlways("SingleDataAccess --> SetOPCReqinPDCOMM --> Changing PDCOMM.RequestInfo to True");
        com::required(communication, kSingleDataAccessClassName, "The DTM has no HART communication")->RequestInfo(true);
    });
    if (failure)
        TraceAlways("SingleDataAccess --> SetOPCReqinPDCOMM --> Unable ToSet PDCOMM.RequestInfo to True, Reason :- "
                    "Error No: - " +
                    std::to_string(failure->number()) + "Err.Description :-  " + failure->description());
}

// --- the item infos ---

std::string SingleDataAccess::GetItemInfoList() {
    TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_GetItemInfoList Started For [" + m_sSystemTag + "]\r\n");
    std::string result = itemInfoListDocument();
    TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_GetItemInfoList Ended With " + result + "\r\n");
    TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_GetItemInfoList Ended For SysTag [" + m_sSystemTag +
                "]\r\n");
    return result;
}

std::string SingleDataAccess::itemInfoListDocument() {
    // An empty text stands for a refused connect, an unreadable document or one that cannot be
    // generated. In the first two cases m_colItemInfos keeps what it held before.
    if (!connectOnDemand())
        return {};
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> information;
    if (!loadOrReport<ZEBPDAccessInformation::CXMLLoad>(dataAccess()->AccessInformation(m_sReference), information)) {
        TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_GetItemInfoList LoadXML Failed for [" + m_sSystemTag +
                    "]");
        return {};
    }

    auto infos = std::make_shared<ItemInfoCollection>();
    // The member shares the collection that is filled below, so each successful load replaces the
    // former item infos, and they remain usable for requests even if generating the document then
    // fails.
    m_colItemInfos = infos;
    for (const auto& parameter : *information->Parameter()) {
        // The normalized key serves for comparison only, while the info keeps the id as delivered.
        // "p1" and " P1" share the key "P1", so just the first of them is listed.
        const std::string key = InvokeIdParameterHelper::KeyOf(parameter->id());
        // Only what OPC may reach is offered; a repeated id keeps its first entry.
        if (!parameter->opc() || infos->Exists(key))
            continue;
        auto info = std::make_shared<fdt::ItemInfo>();
        info->setId(parameter->id());
        info->setName(parameter->name());
        info->setDataType(parameter->dataType());
        info->setElementCount(1);
        info->setDescriptor(parameter->descriptor());
        info->setReadAccess(parameter->readAccess());
        info->setWriteAccess(parameter->writeAccess());
        info->setPersistent(parameter->persistent());
        infos->Add(std::move(info), key);
    }

    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemInfoList(infos);
    std::string text;
    if (!generateOrReport<fdt::ItemListLoader>(root, text))
        return {};
    return text;
}

// --- requests ---

bool SingleDataAccess::ReadRequest(const std::string& invokeId, const std::string&, const std::string& itemInfoList) {
    TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_ReadRequest Started For [" + m_sSystemTag + "]");
    // The answer carries the invoke id: a request without one could never be told apart.
    if (invokeId.empty())
        return false;
    // Called for its side effect of filling m_colItemInfos; the text is not needed. If it fails,
    // the read can still go on, with "UNKNOWN" as the item names.
    if (!m_colItemInfos)
        GetItemInfoList();
    // The count is taken before the new request is added: with 10 pending the read is let through
    // and becomes the 11th, with 11 pending it is refused and the abort follows.
    if (connectOnDemand() && m_objInvIdCol->Count() > kMaxPendingBeforeRead) {
        TraceAlways("SingleDataAccess::IDtmSingleDataAccess_ReadRequest too much m_objInvIdCol --> " +
                    std::to_string(m_objInvIdCol->Count()));
        Trace("## SingleDataAccess::IDtmSingleDataAccess_ReadRequest too much m_objInvIdCol", ServiceType::allSupport);
        // The data access answers every request it still holds as failed before Abort returns.
        dataAccess()->Abort(m_sReference);
        // Starting over with an empty collection frees the old invoke ids and brings the count
        // back to 0, so the frame can repeat the refused read.
        m_objInvIdCol = std::make_shared<RequestCollection>();
        return false;
    }
    // The connect was already attempted in the condition above, so the flag alone tells here
    // whether the request can go out.
    const bool result = m_bConnected && readRequest(invokeId, itemInfoList);
    TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_ReadRequest Ended With Res: " + com::CStr(result));
    return result;
}

std::shared_ptr<SingleDataAccess::ItemCollection> SingleDataAccess::requestedItems(std::string_view document) {
    std::shared_ptr<fdt::ItemListRoot> root;
    if (!loadOrReport<fdt::ItemListLoader>(document, root))
        return nullptr;
    // Callers test for null only, so a list that is present but empty passes as a valid request.
    if (!root->ItemList())
        reportError("The request names no items");
    return root->ItemList();
}

// The data access refuses an invoke id it holds (in any letter case) and ends its request; one
// that differs only in blanks it would accept, and both answers would then meet under one key.
bool SingleDataAccess::clashesWithPending(const std::string& invokeId) const {
    const auto pending = pendingRequest(invokeId);
    // With "Req1" pending, "REQ1" gives False here and is left for the data access to refuse,
    // while "Req1 " gives True because only the key is equal.
    if (!pending || com::equalsNoCase(pending->RequestInvokeId(), invokeId))
        return false;
    TraceAlways("SingleDataAccess --> invoke id [" + invokeId + "] refused, [" + pending->RequestInvokeId() +
                "] is pending");
    return true;
}

std::shared_ptr<InvokeIdParameterHelper> SingleDataAccess::keepPending(const std::string& invokeId, bool isWrite,
                                                                       const ItemCollection& items) {
    // Both callers run clashesWithPending first, so no request is stored here under a key that a
    // differently spelled pending id holds.
    auto request = std::make_shared<InvokeIdParameterHelper>();
    request->RequestInvokeId(invokeId);
    request->IsWrite(isWrite);
    for (const auto& item : items)
        request->AddItemId(item->id());
    m_objInvIdCol->Add(request, InvokeIdParameterHelper::KeyOf(invokeId));
    return request;
}

bool SingleDataAccess::readRequest(const std::string& invokeId, const std::string& itemInfoList) {
    const auto items = requestedItems(itemInfoList);
    if (!items)
        return false;

    auto information = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    for (const auto& item : *items) {
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        // Data type and byte length are handed on only when the item carries a value; a read
        // naming nothing but ids is valid too.
        if (const auto value = item->Value()) {
            parameter->dataType(value->dataType());
            parameter->byteLength(value->byteLength());
        }
        parameter->name(itemName(item->id()));
        parameter->id(item->id());
        parameter->opc(true);
        information->Parameter()->Add(std::move(parameter));
    }
    std::string text;
    if (!generateOrReport<ZEBPDAccessInformation::CXMLLoad>(information, text)) {
        TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_ReadRequest GenerateXML Failed For [" + m_sSystemTag +
                    "]");
        return false;
    }

    // The order matters: a clashing id is turned away before ReadParameter sees it, and a read
    // that the data access refuses leaves no pending record behind.
    if (clashesWithPending(invokeId) || !dataAccess()->ReadParameter(m_sReference, invokeId, text))
        return false;
    SetOPCReqinPDCOMM();
    keepPending(invokeId, false, *items);
    return true;
}

bool SingleDataAccess::WriteRequest(const std::string& invokeId, const std::string&, const std::string& itemList) {
    TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_WriteRequest Started For [" + m_sSystemTag + "]");
    if (invokeId.empty())
        return false;
    // A write depends on the item infos more than a read does: without them every item is refused
    // below as not offered.
    if (!m_colItemInfos)
        GetItemInfoList();
    // Too many pending: refused at once; unlike a read, nothing is aborted.
    if (connectOnDemand() && m_objInvIdCol->Count() > kMaxPendingBeforeWrite)
        return false;
    const bool result = m_bConnected && writeRequest(invokeId, itemList);
    TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_WriteRequest Ended With Result: " + com::CStr(result) +
                "\r\n");
    return result;
}

bool SingleDataAccess::writeRequest(const std::string& invokeId, const std::string& itemList) {
    const auto items = requestedItems(itemList);
    if (!items) {
        TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_WriteRequest Failed loadXML For [" + m_sSystemTag +
                    "]");
        return false;
    }

    // An item the DTM does not offer, or one the request names more than once (which of its values
    // is meant no one can say), is answered by name and nothing of it is sent; the others go.
    std::unordered_map<std::string, int> named;
    // Counting needs a full pass beforehand, so that the first of several equal items is refused
    // too. "P1" and "p1 " both count under "P1", which gives 2 and refuses both.
    for (const auto& item : *items)
        ++named[InvokeIdParameterHelper::KeyOf(item->id())];
    auto access = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    // Holds the refused and the accepted items for the answer, whereas access holds only the
    // accepted ones that go to the data access.
    std::vector<std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter>> answered;
    for (const auto& item : *items) {
        auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        const std::string key = InvokeIdParameterHelper::KeyOf(item->id());
        std::string refusal;
        // Repetition is tested first, so an id that is both repeated and not offered is reported
        // as repeated.
        if (named[key] > 1)
            refusal = item->id() + ": The item is named more than once in the request; none of its values was sent.";
        else if (!m_colItemInfos || !m_colItemInfos->Exists(key))
            refusal = item->id() + ": The DTM offers no item of this id.";
        if (!refusal.empty()) {
            parameter->id(item->id());
            parameter->CommunicationError(refusedItemError(refusal));
            parameter->time(UtcNow());
            answered.push_back(std::move(parameter));
            continue;
        }
        // An item that arrives with a communication error is still sent, carrying that error in
        // place of a value.
        if (const auto error = item->CommunicationError()) {
            parameter->CommunicationError(error);
        } else {
            auto value = std::make_shared<fdt::Value>();
            value->setXML_Variant(item->Value());
            auto variable = std::make_shared<fdt::DtmVariable>();
            variable->setName(itemName(item->id()));
            variable->setValue(std::move(value));
            parameter->DtmVariable(std::move(variable));
        }
        parameter->id(item->id());
        // Both lists share the same parameter object. This line must stay ahead of the next one,
        // which moves the pointer away.
        answered.push_back(parameter);
        access->Parameter()->Add(std::move(parameter));
    }
    // Checked before either branch, so a clashing request is neither sent nor queued for an
    // answer, whether or not some of its items were accepted.
    if (clashesWithPending(invokeId))
        return false;
    if (access->Parameter()->Count() > 0) {
        std::string text;
        if (!generateOrReport<ZEBPDParameterAccess::CXMLLoad>(access, text)) {
            TraceAlways("SingleDataAccess --> IDtmSingleDataAccess_WriteRequest Failed GenerateXML For [" +
                        m_sSystemTag + "]");
            return false;
        }
        if (!dataAccess()->WriteParameter(m_sReference, invokeId, text))
            return false;
    } else {
        // Nothing goes to the data access: the request ends here, its refusals its answer, once the
        // frame's call has returned.
        m_answers->post([weak = std::weak_ptr<SingleDataAccess>(std::static_pointer_cast<SingleDataAccess>(
                             shared_from_this())),
                         invokeId] {
            // The notice may run after this object is gone, so it holds a weak pointer and then
            // does nothing. The invoke id is captured by copy because the caller's string need not
            // live that long.
            if (const auto self = weak.lock())
                self->OnAccessFinished(invokeId, false);
        });
    }
    // The written values answer the ids that the data access does not answer itself; the refused
    // ones carry why.
    const auto request = keepPending(invokeId, true, *items);
    // A request ended by the queued notice above finds these parameters in place, because the
    // notice runs only after this call has returned.
    for (auto& parameter : answered)
        request->Parameters()->Add(std::move(parameter));
    // True means that the request was accepted, not that anything was written: even when every
    // item was refused the frame gets True here and the reasons in the answer.
    return true;
}

} // namespace PandevDtm
