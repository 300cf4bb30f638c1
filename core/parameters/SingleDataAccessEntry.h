#pragma once
// One pending read, write or function request of a data-access client: the client's invoke id,
// its callback, the request document and the invoke ids of the HART transactions sent for it and
// not yet answered. The parameter manager keeps one per accepted request until the request ends.
//
// Ownership: the record owns its request document; the client's callback is held weakly, as
// every callback handed to the core is.

#include "core/hart/WriteAccount.h"

#include "com/Collection.h"
#include "com/Object.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dataaccess {
class IZEBDataAccessCallback;
}
namespace ZEBPDAccessInformation {
class CXML_Information;
}
namespace ZEBPDFunctionAccess {
class CXML_Values;
}
namespace ZEBPDParameterAccess {
class CXML_Access;
}

namespace PandevDtm {

class SingleDataAccessEntry : public com::Object {
public:
    using InvokeIdCollection = com::Collection<std::string>;

    SingleDataAccessEntry();
    ~SingleDataAccessEntry() override;
    SingleDataAccessEntry(const SingleDataAccessEntry&) = delete;
    SingleDataAccessEntry& operator=(const SingleDataAccessEntry&) = delete;

    const std::string& RequestInvokeId() const { return m_requestInvokeId; }
    void RequestInvokeId(std::string value) { m_requestInvokeId = std::move(value); }
    // Nothing when none was set or the client is gone.
    std::shared_ptr<dataaccess::IZEBDataAccessCallback> Callback() const { return m_callback.lock(); }
    void Callback(std::weak_ptr<dataaccess::IZEBDataAccessCallback> value) { m_callback = std::move(value); }

    // Exactly one of the three is set: the document of ExecuteFunction, ReadParameter or
    // WriteParameter.
    const std::shared_ptr<ZEBPDFunctionAccess::CXML_Values>& FunctionDocument() const { return m_functionDocument; }
    void FunctionDocument(std::shared_ptr<ZEBPDFunctionAccess::CXML_Values> value);
    const std::shared_ptr<ZEBPDAccessInformation::CXML_Information>& InformationDocument() const {
        return m_informationDocument;
    }
    void InformationDocument(std::shared_ptr<ZEBPDAccessInformation::CXML_Information> value);
    const std::shared_ptr<ZEBPDParameterAccess::CXML_Access>& AccessDocument() const { return m_accessDocument; }
    void AccessDocument(std::shared_ptr<ZEBPDParameterAccess::CXML_Access> value);

    // The transaction invoke ids not yet answered, each keyed by itself; created empty on first use.
    const std::shared_ptr<InvokeIdCollection>& InvokeIds();
    // A second entry of an id (in any letter case) raises 457.
    void AddInvokeId(const std::string& id);
    // Letter case does not matter; an absent id changes nothing.
    void RemoveInvokeId(std::string_view id);
    bool IncludesInvokeID(std::string_view id) const;

    // Whether a command of the request failed or was left out before sending: the request then
    // ends without success, whatever its last answer says.
    bool Failed() const { return m_failed; }
    void MarkFailed() { m_failed = true; }
    // What the request's write did with each value it carried; empty for a read.
    WriteAccount& Account() { return m_account; }
    // Whether the client was told which entered values were not written; told once.
    bool NotWrittenTold() const { return m_notWrittenTold; }
    void MarkNotWrittenTold() { m_notWrittenTold = true; }
    // Whether the write's commands were judged by the rule of writes when its first one was sent:
    // the values the commands carry are known only then.
    bool WriteJudged() const { return m_writeJudged; }
    void MarkWriteJudged() { m_writeJudged = true; }
    // The values the device's answers to the request carried, for a read: it ends well only
    // when each value asked came back.
    void NoteAnswered(const std::vector<std::string>& names) { m_answered.insert(names.begin(), names.end()); }
    bool Answered(const std::string& name) const { return m_answered.contains(name); }
    // The ids the client was handed an answer for, a value or a failure, in any letter case.
    void NoteAnsweredId(std::string_view id);
    bool AnsweredId(std::string_view id) const;

private:
    std::string m_requestInvokeId;
    std::weak_ptr<dataaccess::IZEBDataAccessCallback> m_callback;
    std::shared_ptr<ZEBPDFunctionAccess::CXML_Values> m_functionDocument;
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> m_informationDocument;
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> m_accessDocument;
    std::shared_ptr<InvokeIdCollection> m_invokeIds;
    WriteAccount m_account;
    bool m_notWrittenTold = false;
    bool m_failed = false;
    bool m_writeJudged = false;
    std::set<std::string> m_answered;
    std::set<std::string> m_answeredIds;
};

} // namespace PandevDtm
