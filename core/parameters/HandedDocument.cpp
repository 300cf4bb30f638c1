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
    if (const auto text = variant->StringData())
        return key + "s" + text->text();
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

// The device part of the document handed out; nothing when none was, or it cannot be read.
std::shared_ptr<fdt::DtmParameter> handedPart(const std::shared_ptr<const std::string>& text) {
    if (!text || text->empty())
        return nullptr;
    std::shared_ptr<fdt::DtmParameterDocument> document;
    if (!fdt::DtmParameterConverter().Read(*text, document) || !document)
        return nullptr;
    return document->DtmParameter();
}

} // namespace

HandedDocument::Changes HandedDocument::changesOf(const fdt::DtmParameter& returned,
                                                  ParameterListManager& dataSet) const {
    Changes changes;
    changes.variables = std::make_shared<fdt::DtmVariableList>();
    const auto returnedList = returned.Variables();
    const auto handed = handedPart(m_text);
    if (!handed) {
        if (returnedList)
            for (const auto& variable : *returnedList->DtmVariables())
                changes.variables->Add(variable);
        return changes;
    }
    std::unordered_map<std::string, std::string> given;
    if (const auto handedList = handed->Variables())
        for (const auto& variable : *handedList->DtmVariables())
            if (variable)
                given.emplace(variable->name(), valueKey(variable));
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
    changes.tagChanged = returned.tag() != handed->tag() || tagVariableChanged;
    const auto address = returned.BusAddress();
    const auto handedAddress = handed->BusAddress();
    changes.addressChanged =
        address && (!handedAddress || address->pollingAddress() != handedAddress->pollingAddress());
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
