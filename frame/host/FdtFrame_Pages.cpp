// The pages of the open DTMs: opened by function id or ProgID, closed on request, before their DTM.
#include "frame/host/FdtFrame.h"

#include "fdt/FunctionCall.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmDocumentation.h"
#include "fdt/IDtmActiveXControl.h"
#include "fdt/IDtmActiveXInformation.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "os/MessageLoop.h"

#include <vector>

namespace frame {

namespace {

// Turns a function id into the function call text that a DTM or a page takes. A failed conversion
// raises instead of returning an empty text, so callers pass the result on unchecked.
std::string functionCallOf(long functionId) {
    auto call = std::make_shared<fdt::FunctionCall>();
    call->setFunctionId(static_cast<int32_t>(functionId));
    std::string text;
    fdt::FunctionCallConverter converter;
    if (!converter.Write(call, text))
        com::raise(com::err::InvalidProcedureCall, "FdtFrame", converter.errorString());
    return text;
}

} // namespace

// Functions and pages draw from the same counter, so an id handed out here stands for one function
// run or one page, not both. With the counter at 4 the next id is "F5".
std::string FdtFrame::nextInvokeId() { return "F" + std::to_string(++m_lastInvokeId); }

// Asks the DTM for the ProgID first. A DTM without the information interface and one that answers
// with an empty ProgID end alike: a notice and an empty id.
std::string FdtFrame::OpenPage(const std::string& systemTag, long functionId) {
    const std::string functionCall = functionCallOf(functionId);
    const auto information = std::dynamic_pointer_cast<fdt::IDtmActiveXInformation>(instance(systemTag).dtm);
    const std::string progId = information ? information->GetActiveXProgId(functionCall) : std::string();
    if (progId.empty()) {
        notice("Error [" + systemTag + "]: the DTM names no page for function " + std::to_string(functionId));
        return {};
    }
    return openPage(systemTag, progId, functionCall);
}

std::string FdtFrame::Documentation(const std::string& systemTag, long functionId) {
    const auto documentation = std::dynamic_pointer_cast<fdt::IDtmDocumentation>(instance(systemTag).dtm);
    if (!documentation)
        com::raise(com::err::TypeMismatch, "FdtFrame", "The DTM of [" + systemTag + "] gives no documentation");
    return documentation->GetDocumentation(functionCallOf(functionId));
}

// Returns the id of the page the DTM asked for while the function ran, or an empty text if it
// opened none. That id is not the function's own: a function run as F5 may return page F6.
std::string FdtFrame::InvokeFunction(const std::string& systemTag, long functionId, int64_t waitMs) {
    const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(instance(systemTag).dtm);
    if (!dtm)
        com::raise(com::err::TypeMismatch, "FdtFrame", "The DTM of [" + systemTag + "] carries out no functions");
    const std::string invokeId = nextInvokeId();
    // Cleared before the request, because the DTM may ask for its page from inside that call.
    // Clearing later would lose the page; not clearing could return the page of an earlier
    // function.
    m_requestedPage.clear();
    if (!dtm->InvokeFunctionRequest(invokeId, functionCallOf(functionId))) {
        notice("Function " + std::to_string(functionId) + " refused [" + systemTag + "]");
        return {};
    }
    // A timeout only adds a notice: a page opened in the meantime is still returned below.
    if (!os::MessageLoop::current().waitUntil([&] { return finished(invokeId).has_value(); }, waitMs))
        notice("Function " + invokeId + " [" + systemTag + "]: no report within " + std::to_string(waitMs) + " ms");
    return m_requestedPage;
}

// Skips the DTM's own choice of page; the function id still reaches the page through its Init.
std::string FdtFrame::OpenPageAs(const std::string& systemTag, const std::string& progId, long functionId) {
    return openPage(systemTag, progId, functionCallOf(functionId));
}

std::string FdtFrame::openPage(const std::string& systemTag, const std::string& progId, const std::string& functionCall) {
    const auto dtm = instance(systemTag).dtm;
    if (!com::ClassRegistry::instance().contains(progId)) {
        notice("Error [" + systemTag + "]: no page class " + progId);
        return {};
    }
    const auto object = com::ClassRegistry::instance().create(progId);
    const auto control = std::dynamic_pointer_cast<fdt::IDtmActiveXControl>(object);
    if (!control) {
        notice("Error [" + systemTag + "]: " + progId + " is no page");
        return {};
    }
    const std::string invokeId = nextInvokeId();
    // Entered before Init, so that a page which asks for its own close or is looked up during Init
    // is already known by its id.
    keepPage(invokeId, PageEntry{systemTag, progId, object});
    bool initialised = false;
    // A raised error and a plain false both count as failure; only the first has a description to
    // add to the notice.
    const auto failure = com::trap([&] { initialised = control->Init(invokeId, functionCall, dtm); });
    if (failure || !initialised) {
        notice("Error [" + systemTag + "]: the page " + progId + " did not open" +
               (failure ? ": " + failure->description() : std::string()));
        dropPage(invokeId);
        // What the page took before it failed (the data-set lock) goes back with its release.
        com::trap([&] { control->PrepareToRelease(); });
        return {};
    }
    notice("Page [" + systemTag + "] " + invokeId + ": " + progId + " opened");
    return invokeId;
}

std::shared_ptr<com::Object> FdtFrame::Page(const std::string& invokeId) const {
    const auto it = m_pages.find(invokeId);
    return it == m_pages.end() ? nullptr : it->second.page;
}

// False means either an unknown id or a refused release; after a refusal the page can still be
// found under the same id.
bool FdtFrame::ClosePage(const std::string& invokeId) {
    const auto it = m_pages.find(invokeId);
    if (it == m_pages.end())
        return false;
    // Taken out first: the release may ask for the close of this very page once more.
    const PageEntry entry = it->second;
    dropPage(invokeId);
    bool released = false;
    const auto failure = com::trap([&] {
        released = std::dynamic_pointer_cast<fdt::IDtmActiveXControl>(entry.page)->PrepareToRelease();
    });
    if (failure || !released) {
        // The page stays open with what it holds (a text whose save failed): dropping it would lose
        // that, and its user may still save it elsewhere and close it again.
        if (!m_pages.count(invokeId))
            keepPage(invokeId, entry);
        notice("Error [" + entry.systemTag + "]: the page " + entry.progId + " refused its release" +
               (failure ? ": " + failure->description() : std::string()) + "; it stays open");
        return false;
    }
    // Noted only after a successful release, so pageClosed gives no value for a page that is still
    // open or was never known.
    m_closedPages[invokeId] = true;
    notice("Page [" + entry.systemTag + "] " + invokeId + ": closed");
    return true;
}

std::optional<bool> FdtFrame::pageClosed(const std::string& invokeId) const {
    const auto it = m_closedPages.find(invokeId);
    return it == m_closedPages.end() ? std::nullopt : std::optional<bool>(it->second);
}

void FdtFrame::keepPage(const std::string& invokeId, PageEntry entry) {
    // The index by tag and m_pages must change together. The index comes first, as the next line
    // moves the entry away.
    m_pagesOfTag[entry.systemTag].insert(invokeId);
    m_pages.insert_or_assign(invokeId, std::move(entry));
}

void FdtFrame::dropPage(const std::string& invokeId) {
    const auto it = m_pages.find(invokeId);
    if (it == m_pages.end())
        return;
    if (const auto ofTag = m_pagesOfTag.find(it->second.systemTag); ofTag != m_pagesOfTag.end()) {
        ofTag->second.erase(invokeId);
        // An emptied set goes too, since hasPagesOf looks only for the tag and not at what its set
        // holds.
        if (ofTag->second.empty())
            m_pagesOfTag.erase(ofTag);
    }
    m_pages.erase(it);
}

// One refusal does not stop the rest: if the second of three pages refuses, the third is still
// closed and the result is false. A tag without pages gives true.
bool FdtFrame::closePagesOf(const std::string& systemTag) {
    const auto ofTag = m_pagesOfTag.find(systemTag);
    if (ofTag == m_pagesOfTag.end())
        return true;
    // A copy: each close changes the set.
    const std::vector<std::string> invokeIds(ofTag->second.begin(), ofTag->second.end());
    bool released = true;
    // A release may have closed a later page already; ClosePage then finds nothing to do.
    for (const auto& invokeId : invokeIds)
        released = (!m_pages.count(invokeId) || ClosePage(invokeId)) && released;
    return released;
}

bool FdtFrame::hasPagesOf(const std::string& systemTag) const {
    return m_pagesOfTag.count(systemTag) > 0;
}

bool FdtFrame::OpenActiveXControlRequest(const std::string& systemTag, const std::string& functionCall) {
    notice("Open function [" + systemTag + "]: " + functionCall);
    std::shared_ptr<fdt::FunctionCall> call;
    fdt::FunctionCallConverter converter;
    if (!m_instances.count(systemTag) || !converter.Read(functionCall, call)) {
        notice("Error [" + systemTag + "]: no page for the function call " + functionCall);
        return false;
    }
    // Kept for InvokeFunction, which returns it once its wait ends. A later request during the
    // same function replaces it, even with an empty id when that page fails to open.
    m_requestedPage = OpenPage(systemTag, call->functionId());
    return !m_requestedPage.empty();
}

// True means that the close is queued, not that it succeeded; a release refused later shows only
// as a notice.
bool FdtFrame::CloseActiveXControlRequest(const std::string& invokeId) {
    if (!m_pages.count(invokeId))
        return false;
    // The page asks from inside one of its handlers: it is released once that call returned.
    std::weak_ptr<FdtFrame> weak = std::static_pointer_cast<FdtFrame>(shared_from_this());
    // The weak pointer lets the frame go while the close is still queued, which then does nothing.
    // The id is copied because the caller's text may be gone by then.
    os::MessageLoop::current().post(0, [weak, invokeId] {
        if (const auto self = weak.lock())
            self->ClosePage(invokeId);
    });
    return true;
}

} // namespace frame
