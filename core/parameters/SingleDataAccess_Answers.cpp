// The single data access as a data-access client: the values it receives for its requests, the
// values it gives back to the data access, and the one answer per request to the frame.
#include "core/parameters/SingleDataAccess.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"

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
#include "plinth/PlinthDtmMain.h"

namespace PandevDtm {

namespace {

constexpr const char* kSingleDataAccessAnswersClassName = "SingleDataAccess";
constexpr int32_t kSingleDataAccessAnswersDefaultErrorCode = 7;
constexpr const char* kDefaultErrorText = "Internal Error";
constexpr int32_t kAnswerTraceLevel = 6;

// "2024-05-17T08:03:09Z"; the zero date reads "1899-12-30T00:00:00Z".
std::string timeText(const com::Date& time) { return time.toIso8601() + "Z"; }

// The variant of the variable's value; raises 91 when the variable or its value is missing.
std::shared_ptr<fdt::Variant> answeredVariant(const std::shared_ptr<fdt::DtmVariable>& variable) {
    const auto held = com::required(variable, kSingleDataAccessAnswersClassName, "An answered parameter has no variable");
    return com::required(held->Value(), kSingleDataAccessAnswersClassName, "An answered variable has no value")->XML_Variant();
}

} // namespace

// --- values received and given back ---

bool SingleDataAccess::Put(const std::string& parameterAccess, const std::string& invokeId) {
    TraceAlways("SingleDataAccess --> IZEBDataAccessCallback_Put Started");
    const bool result = putReceived(parameterAccess, invokeId);
    TraceAlways("SingleDataAccess --> IZEBDataAccessCallback_Put Ended");
    return result;
}

bool SingleDataAccess::putReceived(const std::string& parameterAccess, const std::string& invokeId) {
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> access;
    if (!loadOrReport<ZEBPDParameterAccess::CXMLLoad>(parameterAccess, access))
        return false;
    const auto request = pendingRequest(invokeId);
    if (!request)
        return false;
    const com::Date now = UtcNow();
    auto& received = *request->Parameters();
    for (const auto& parameter : *access->Parameter()) {
        if (parameter->time().isZero())
            parameter->time(now);
        // A later value of an id replaces the earlier one and moves to the end.
        if (const long position = GetColParameterIdIndex(received, parameter->id()))
            received.Remove(position);
        received.Add(parameter);
    }
    return true;
}

std::string SingleDataAccess::Get(const std::string& accessInformation) {
    TraceAlways("SingleDataAccess --> IZEBDataAccessCallback_Get Started");
    std::string result = newestReceived(accessInformation);
    TraceAlways("SingleDataAccess --> IZEBDataAccessCallback_Get Ended");
    return result;
}

std::string SingleDataAccess::newestReceived(const std::string& accessInformation) {
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> information;
    if (!loadOrReport<ZEBPDAccessInformation::CXMLLoad>(accessInformation, information))
        return {};
    auto answer = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    for (const auto& parameter : *information->Parameter())
        if (auto newest = GetNewestParameter(parameter->id()))
            answer->Parameter()->Add(std::move(newest));
    std::string text;
    if (!generateOrReport<ZEBPDParameterAccess::CXMLLoad>(answer, text))
        return {};
    return text;
}

long SingleDataAccess::GetColParameterIdIndex(const InvokeIdParameterHelper::ParameterCollection& parameters,
                                              std::string_view id) const {
    TraceAlways("SingleDataAccess --> GetColParameterIdIndex Started");
    const std::string key = InvokeIdParameterHelper::KeyOf(id);
    long position = 0;
    for (long i = 1; i <= parameters.Count() && position == 0; ++i)
        if (InvokeIdParameterHelper::KeyOf(parameters.Item(i)->id()) == key)
            position = i;
    TraceAlways("SingleDataAccess --> GetColParameterIdIndex Ended");
    return position;
}

std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter> SingleDataAccess::GetNewestParameter(std::string_view id) const {
    TraceAlways("SingleDataAccess --> GetNewestParameter Started");
    const std::string key = InvokeIdParameterHelper::KeyOf(id);
    std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter> newest;
    // Only a time counts; on a tie the first one met stays. Written values carry none.
    for (const auto& request : *m_objInvIdCol)
        for (const auto& parameter : *request->Parameters())
            if (parameter->time().value() > 0 && (!newest || parameter->time() > newest->time()) &&
                InvokeIdParameterHelper::KeyOf(parameter->id()) == key)
                newest = parameter;
    TraceAlways("SingleDataAccess --> GetNewestParameter Ended");
    return newest;
}

std::shared_ptr<fdt::CommunicationError> SingleDataAccess::DefaultCommunicationError() {
    TraceAlways("SingleDataAccess --> DefaultCommunicationError Started");
    auto error = std::make_shared<fdt::CommunicationError>();
    error->setErrorCode(kSingleDataAccessAnswersDefaultErrorCode);
    // The DTM may have let go of its data set already when it answers what is still pending at
    // its release: the answer goes all the same, without the device's tag.
    if (const auto list = parameterList())
        error->setTag(com::CStr(list->GetValueByName("TAG")));
    error->setDescription(kDefaultErrorText);
    TraceAlways("SingleDataAccess --> DefaultCommunicationError Ended");
    return error;
}

std::shared_ptr<fdt::CommunicationError> SingleDataAccess::refusedItemError(const std::string& why) {
    auto error = DefaultCommunicationError();
    error->setDescription(why);
    return error;
}

// --- the end of a request ---

void SingleDataAccess::OnAccessFinished(const std::string& invokeId, bool result) {
    TraceAlways("SingleDataAccess --> IZEBDataAccessCallback_OnAccessFinished Started");
    finish(invokeId, result, true);
    TraceAlways("SingleDataAccess --> IZEBDataAccessCallback_OnAccessFinished Ended");
}

void SingleDataAccess::EndRequest(const std::string& invokeId, bool result) { finish(invokeId, result, false); }

void SingleDataAccess::finish(const std::string& invokeId, bool result, bool byRecord) {
    // The frame may release the DTM, and with it this object, inside the answer it is given.
    const auto keep = weak_from_this().lock();
    const auto request = pendingRequest(invokeId);
    if (!request)
        return;
    // Removed before the answer is built: a request must never stay pending once the data
    // access has ended it, whether or not the frame can be answered.
    m_objInvIdCol->Remove(InvokeIdParameterHelper::KeyOf(invokeId));
    auto items = std::make_shared<ItemCollection>();
    answerReceived(*request, result, *items);
    answerTheRest(*request, result, *items);
    sendAnswer(*request, invokeId, items, byRecord);
}

void SingleDataAccess::answerReceived(InvokeIdParameterHelper& request, bool result, ItemCollection& items) {
    const auto& requested = request.ItemIds();
    for (const auto& parameter : *request.Parameters()) {
        // Each id is answered once; what no one asked for is left out.
        if (!requested->Exists(parameter->id()))
            continue;
        auto item = std::make_shared<fdt::Item>();
        item->setId(parameter->id());
        if (const auto error = parameter->CommunicationError()) {
            item->setCommunicationError(error);
            item->setTimeStamp(timeText(parameter->time()));
        } else if (!result && parameter->time().isZero()) {
            // A written value that the data access never confirmed: the write failed.
            item->setCommunicationError(DefaultCommunicationError());
            item->setTimeStamp(timeText(UtcNow()));
        } else {
            item->setValue(answeredVariant(parameter->DtmVariable()));
            item->setTimeStamp(timeText(parameter->time()));
        }
        items.Add(std::move(item));
        requested->Remove(parameter->id());
    }
}

void SingleDataAccess::answerTheRest(InvokeIdParameterHelper& request, bool result, ItemCollection& items) {
    for (const auto& id : *request.ItemIds()) {
        const auto* info = m_colItemInfos ? m_colItemInfos->Find(InvokeIdParameterHelper::KeyOf(id)) : nullptr;
        if (!info)
            continue;
        auto item = std::make_shared<fdt::Item>();
        item->setId((*info)->id());
        if (result) {
            const auto list = com::required(parameterList(), kSingleDataAccessAnswersClassName, "The single data access has no parameter list");
            item->setValue(answeredVariant(list->GetVariableByName((*info)->name())));
        } else {
            item->setCommunicationError(DefaultCommunicationError());
        }
        item->setTimeStamp(timeText(UtcNow()));
        items.Add(std::move(item));
    }
    request.ItemIds()->Clear();
}

void SingleDataAccess::sendAnswer(const InvokeIdParameterHelper& request, const std::string& invokeId,
                                  const std::shared_ptr<ItemCollection>& items, bool byRecord) {
    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemList(items);
    std::string text;
    if (!generateOrReport<fdt::ItemListLoader>(root, text))
        return;
    const std::string kind = request.IsWrite() ? "OnWriteResponse" : "OnReadResponse";
    const auto responder = m_objResponder.lock();
    if (!responder) {
        Trace("SingleDataAccess : " + kind + " [" + m_sSystemTag + "] no receiver, answer dropped",
              kAnswerTraceLevel);
        return;
    }
    Trace("SingleDataAccess --> " + kind + " [" + m_sSystemTag + "] \r\n" + text, kAnswerTraceLevel);
    // The frame may do anything in its handler, release the communication or the DTM included.
    auto deliver = [weak = m_objResponder, write = request.IsWrite(), invokeId, text = std::move(text)] {
        const auto receiver = weak.lock();
        if (!receiver)
            return;
        if (write)
            receiver->OnWriteResponse(invokeId, text);
        else
            receiver->OnReadResponse(invokeId, text);
    };
    const auto dtm = m_dtm.lock();
    const auto kernel = dtm ? dtm->DtmKernel() : nullptr;
    // In the kernel's queue, in order with the DTM's other notices: the answer to a request that a
    // release of the communication ended comes before the notice that the release is prepared, so
    // a frame that releases the communication again inside the answer still hears that notice.
    // Once the kernel is released, this object's own queue delivers what is left.
    auto answer = [answers = m_answers, weakKernel = std::weak_ptr<plinth::PlinthDtmMain>(kernel),
                   what = kind + " " + invokeId, deliver = std::move(deliver)] {
        const auto held = weakKernel.lock();
        if (held && held->State() != static_cast<long>(plinth::KernelState::Released))
            held->TellClient(what, deliver);
        else
            answers->post(deliver);
    };
    if (byRecord && kernel)
        kernel->Requests().end(request.IsWrite() ? plinth::AcceptedRequests::Kind::Write
                                                 : plinth::AcceptedRequests::Kind::Read,
                               invokeId, std::move(answer));
    else
        answer();
    Trace("SingleDataAccess <-- " + kind + " [" + m_sSystemTag + "] ", kAnswerTraceLevel);
}

// --- notices that need no action ---

void SingleDataAccess::OnAbort(const std::string&) {
    Trace("## SingleDataAccess::IZEBDataAccessCallback_OnAbort", ServiceType::allSupport);
}

void SingleDataAccess::OnError(long, const std::string& description) {
    Trace("## SingleDataAccess::IZEBDataAccessCallback_OnError description=" + description, ServiceType::allSupport);
}

void SingleDataAccess::DTMStatus(long) {
    Trace("## SingleDataAccess::IZEBDataAccessCallback_DTMStatus", ServiceType::allSupport);
}

void SingleDataAccess::OnGUIParameterChanged(const std::string&) {
    Trace("## SingleDataAccess::IZEBDataAccessCallback_OnGUIParameterChanged", ServiceType::allSupport);
}

} // namespace PandevDtm
