#include "core/parameters/HandedDocument.h"

#include "core/device/DTMVariableAccess.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/HartAddress.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "fdt/VariableList.h"
#include "xml/HexBinary.h"
#include "xml/TypedValue.h"

#include <unordered_map>

namespace PandevDtm {

namespace {

// The value of a variable as one text of its data type and its value object: two are equal only
// when they hold the same value under the same type.
std::string valueKey(const std::shared_ptr<fdt::DtmVariable>& variable) {
    const auto holder = variable ? variable->Value() : nullptr;
    const auto variant = holder ? holder->XML_Variant() : nullptr;
    if (!variant)
        return {};
    std::string key = std::to_string(variant->dataType()) + ":";
    if (const auto number = variant->NumberData())
        return key + "n" + xml::floatingText(number->number());
    // A text goes into a document up to its first NUL: the key is what a reader gets back.
    if (const auto text = variant->StringData())
        return key + "s" + text->text().substr(0, text->text().find('\0'));
    if (const auto time = variant->TimeData())
        return key + "t" + time->time().toIso8601Millis();
    if (const auto bytes = variant->BinaryData())
        return key + "b" + xml::hexEncode(bytes->binary());
    return key;
}

// The value as the frame's user reads it in the words the DTM tells.
std::string shown(const std::shared_ptr<fdt::DtmVariable>& variable) {
    std::string text;
    if (com::trap([&] { text = com::CStr(GetVariableValue(variable)); }))
        return "?";
    const auto type = GetVariableDataType(variable);
    return type == fdt::fdt_ascii || type == fdt::fdt_packedAscii ? "\"" + text + "\"" : text;
}

// What the document handed out as this text says; nothing when it cannot be read.
std::shared_ptr<const HandedDocument::Said> saidByText(const std::string& text) {
    std::shared_ptr<fdt::DtmParameterDocument> document;
    if (!fdt::DtmParameterConverter().Read(text, document) || !document || !document->DtmParameter())
        return nullptr;
    return HandedDocument::saidBy(*document->DtmParameter());
}

} // namespace

std::shared_ptr<const HandedDocument::Said> HandedDocument::saidBy(const fdt::DtmParameter& part) {
    auto said = std::make_shared<Said>();
    if (const auto list = part.Variables())
        for (const auto& variable : *list->DtmVariables())
            if (variable)
                said->values.emplace(variable->name(), valueKey(variable));
    said->tag = part.tag();
    if (const auto address = part.BusAddress())
        said->pollingAddress = address->pollingAddress();
    return said;
}

std::shared_ptr<const HandedDocument::Said> HandedDocument::handed() const {
    if (m_said)
        return m_said;
    return m_text && !m_text->empty() ? saidByText(*m_text) : nullptr;
}

HandedDocument::Changes HandedDocument::changesOf(const fdt::DtmParameter& returned,
                                                  ParameterListManager& dataSet) const {
    Changes changes;
    changes.variables = std::make_shared<fdt::DtmVariableList>();
    const auto returnedList = returned.Variables();
    const auto handed = this->handed();
    if (!handed) {
        if (returnedList)
            for (const auto& variable : *returnedList->DtmVariables())
                changes.variables->Add(variable);
        return changes;
    }
    const auto& given = handed->values;
    // What the data set would hand the frame now, in the same form as what it handed.
    std::unordered_map<std::string, std::shared_ptr<fdt::DtmVariable>> current;
    if (returnedList) {
        const auto held = dataSet.ReadNonInternalParameter();
        for (const auto& variable : *held->DtmVariables())
            if (variable)
                current.emplace(variable->name(), variable);
    }
    bool tagVariableChanged = false;
    if (returnedList) {
        for (const auto& variable : *returnedList->DtmVariables()) {
            if (!variable)
                continue;
            const std::string& name = variable->name();
            const std::string key = valueKey(variable);
            const auto found = given.find(name);
            // The record goes with the values, which it tells the origin of.
            if (found == given.end() || name == ParameterListManager::kOriginsVariable) {
                changes.variables->Add(variable);
                tagVariableChanged = tagVariableChanged || name == "TAG";
                continue;
            }
            const auto now = current.find(name);
            const auto held = now != current.end() ? now->second : nullptr;
            const std::string heldKey = held ? valueKey(held) : found->second;
            // The value the frame was given, while the data set holds another now, is no change of
            // the frame's; while the data set holds it still, the intake sees it as ever (its record
            // may give it another origin).
            if (found->second == key && heldKey != key)
                continue;
            changes.variables->Add(variable);
            tagVariableChanged = tagVariableChanged || (name == "TAG" && found->second != key);
            if (heldKey != found->second && heldKey != key)
                changes.changedOnBothSides.push_back(name + ": " + shown(held) + " -> " + shown(variable));
        }
    }
    changes.tagChanged = returned.tag() != handed->tag || tagVariableChanged;
    const auto address = returned.BusAddress();
    changes.addressChanged = address && address->pollingAddress() != handed->pollingAddress;
    return changes;
}

std::string HandedDocument::bothSidesText(const std::vector<std::string>& changes) {
    if (changes.empty())
        return {};
    return "The data set changed since the frame read it, and the document handed back changes the same values; "
           "the document's values were taken: " +
           com::Join(changes, ", ") + ".";
}

} // namespace PandevDtm
