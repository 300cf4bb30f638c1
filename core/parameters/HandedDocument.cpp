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

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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
    if (const auto number = variant->NumberData()) {
        // A single is the same value in any text that reads back as that single: a frame that
        // holds it as one hands back its shortest text ("0.1" for 0.10000000149011612).
        double value = number->number();
        if (variant->dataType() == fdt::fdt_float && !(std::fabs(value) > std::numeric_limits<float>::max()))
            value = static_cast<float>(value);
        return key + "n" + xml::floatingText(value);
    }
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

// The version the document's record carries; empty when none.
std::string versionOf(const fdt::DtmParameter& part) {
    const auto list = part.Variables();
    if (!list)
        return {};
    for (const auto& variable : *list->DtmVariables())
        if (variable && variable->name() == ParameterListManager::kOriginsVariable &&
            GetVariableDataType(variable) == fdt::fdt_ascii) {
            std::string record;
            if (com::trap([&] { record = com::CStr(GetVariableValue(variable)); }))
                return {};
            return ParameterListManager::VersionOfRecord(record);
        }
    return {};
}

// The stem of this session's versions: a document of another DTM, or of an earlier session, never
// names a version of this one.
std::string randomStem() {
    std::random_device device;
    const uint64_t stem = (uint64_t(device()) << 32) ^ device();
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(16, '0');
    for (int i = 15, shift = 0; i >= 0; --i, shift += 4)
        text[static_cast<size_t>(i)] = kDigits[(stem >> shift) & 0xF];
    return text;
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

HandedDocument::HandedDocument() : m_stem(randomStem()) {}

std::string HandedDocument::handedOut(std::shared_ptr<const Said> said) {
    std::string version = m_stem + "." + std::to_string(++m_count);
    m_versions.emplace_back(version, std::move(said));
    while (m_versions.size() > kKept)
        m_versions.pop_front();
    return version;
}

void HandedDocument::handedAgain(const std::string& version) {
    for (auto it = m_versions.begin(); it != m_versions.end(); ++it) {
        if (it->first != version)
            continue;
        auto kept = std::move(*it);
        m_versions.erase(it);
        m_versions.push_back(std::move(kept));
        return;
    }
}

std::shared_ptr<const HandedDocument::Said> HandedDocument::find(const std::string& version) const {
    if (version.empty())
        return nullptr;
    for (const auto& [kept, said] : m_versions)
        if (kept == version)
            return said;
    return nullptr;
}

HandedDocument::Changes HandedDocument::changesOf(const fdt::DtmParameter& returned,
                                                  ParameterListManager& dataSet) const {
    Changes changes;
    changes.variables = std::make_shared<fdt::DtmVariableList>();
    const auto returnedList = returned.Variables();
    const auto handed = find(versionOf(returned));
    if (!handed) {
        if (returnedList)
            for (const auto& variable : *returnedList->DtmVariables())
                changes.variables->Add(variable);
        return changes;
    }
    changes.versioned = true;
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
            // The record says nothing a version does not: the sender's changes are entered.
            if (!variable || variable->name() == ParameterListManager::kOriginsVariable)
                continue;
            const std::string& name = variable->name();
            const std::string key = valueKey(variable);
            const auto found = given.find(name);
            // What equals the version is no change of the sender's, whatever the data set holds now.
            if (found != given.end() && found->second == key)
                continue;
            changes.variables->Add(variable);
            tagVariableChanged = tagVariableChanged || name == "TAG";
            if (found == given.end())
                continue;
            const auto now = current.find(name);
            const auto held = now != current.end() ? now->second : nullptr;
            const std::string heldKey = held ? valueKey(held) : found->second;
            if (heldKey != found->second && heldKey != key)
                changes.changedOnBothSides.push_back(name + ": " + shown(held) + " -> " + shown(variable));
        }
    }
    changes.tagChanged = returned.tag() != handed->tag || tagVariableChanged;
    const auto address = returned.BusAddress();
    changes.addressChanged = address && address->pollingAddress() != handed->pollingAddress;
    return changes;
}

HandedDocument::Replaced HandedDocument::heldBefore(const fdt::DtmVariableList& variables,
                                                    ParameterListManager& dataSet) {
    Replaced replaced;
    for (const auto& variable : variables) {
        if (!variable || variable->name() == ParameterListManager::kOriginsVariable)
            continue;
        // Only a value read or entered is replaced; one held as none gains a value.
        if (!dataSet.OriginOf(variable->name()).hasValue())
            continue;
        if (const auto held = dataSet.ReadVariableByName(variable->name()))
            replaced.before.emplace(variable->name(), shown(held));
    }
    return replaced;
}

std::string HandedDocument::replacedText(const Replaced& replaced, ParameterListManager& dataSet,
                                         std::string_view lead) {
    std::vector<std::string> names;
    for (const auto& [name, before] : replaced.before) {
        const auto held = dataSet.ReadVariableByName(name);
        if (held && shown(held) != before)
            names.push_back(name + ": " + before + " -> " + shown(held));
    }
    if (names.empty())
        return {};
    std::sort(names.begin(), names.end());
    if (!lead.empty())
        return std::string(lead) + com::Join(names, ", ") + ".";
    return "The document names no version of the data set this DTM handed out in this session, so it was read by "
           "its record; it replaced these values of the data set: " +
           com::Join(names, ", ") + ".";
}

std::string HandedDocument::bothSidesText(const std::vector<std::string>& changes) {
    if (changes.empty())
        return {};
    return "The data set changed since the frame read it, and the document handed back changes the same values; "
           "the document's values were taken: " +
           com::Join(changes, ", ") + ".";
}

} // namespace PandevDtm
