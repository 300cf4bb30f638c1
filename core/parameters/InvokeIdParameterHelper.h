#pragma once
// One pending request of the frame's single data access: the frame's invoke id (which is also
// the invoke id of the data-access request made for it), whether it writes, the item ids asked
// and the parameters answered or written so far. The single-data-access object keeps one per
// request until it answers the frame.

#include "com/Collection.h"
#include "com/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace ZEBPDParameterAccess {
class CXML_Parameter;
}

namespace PandevDtm {

class InvokeIdParameterHelper : public com::Object {
public:
    using ParameterCollection = com::Collection<std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter>>;
    using ItemIdCollection = com::Collection<std::string>;

    InvokeIdParameterHelper();
    ~InvokeIdParameterHelper() override;
    InvokeIdParameterHelper(const InvokeIdParameterHelper&) = delete;
    InvokeIdParameterHelper& operator=(const InvokeIdParameterHelper&) = delete;

    // The key of an id (item, parameter or invoke id) in the single data access's collections:
    // trimmed, in upper case.
    static std::string KeyOf(std::string_view id);

    const std::string& RequestInvokeId() const { return m_requestInvokeId; }
    void RequestInvokeId(std::string value) { m_requestInvokeId = std::move(value); }
    bool IsWrite() const { return m_isWrite; }
    void IsWrite(bool value) { m_isWrite = value; }

    // Both lists exist from construction; one set to nothing is created anew, empty, when read.
    const std::shared_ptr<ParameterCollection>& Parameters();
    void Parameters(std::shared_ptr<ParameterCollection> value) { m_parameters = std::move(value); }
    const std::shared_ptr<ItemIdCollection>& ItemIds();
    void ItemIds(std::shared_ptr<ItemIdCollection> value) { m_itemIds = std::move(value); }

    // Keyed by KeyOf(id); an id whose key is there already is ignored.
    void AddItemId(const std::string& id);

private:
    std::string m_requestInvokeId;
    bool m_isWrite = false;
    std::shared_ptr<ParameterCollection> m_parameters = std::make_shared<ParameterCollection>();
    std::shared_ptr<ItemIdCollection> m_itemIds = std::make_shared<ItemIdCollection>();
};

} // namespace PandevDtm
