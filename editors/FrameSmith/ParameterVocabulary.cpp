/*
 * Answers the editor's questions about parameters from two sources: constant tables for types,
 * sizes and HART table names, and one open document for names, comments and usage. The static
 * functions need only the tables. Usage questions go through an index built from the commands on
 * first need and then kept, so it does not follow later edits. Parameter lookups read the document
 * directly each time. Index keys and usage queries pass through the same name folding, which must
 * stay common to both.
 */
#include "FrameSmith/ParameterVocabulary.h"

#include "FrameSmith/KeywordMaps.h"
#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"

#include "com/Strings.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace FrameSmith {

namespace {

// Both bounds are inclusive, and the default must lie between them so that a newly typed parameter
// passes the size check.
struct SizeRule {
    std::string_view type;
    int16_t defaultSize;
    int16_t smallest;
    int16_t largest;
};

// The order here is also the order of the pick list. A type without a row, such as "double" or a
// table name, gets size 1 by default and is limited only by the general range.
constexpr std::array<SizeRule, 8> kSizeRules = {{
    {"byte", 1, 1, 1},
    {"unsigned", 1, 1, 4},
    {"float", 4, 4, 4},
    {"hexString", 24, 1, ParameterVocabulary::kMaxSize},
    {"ascii", 8, 1, ParameterVocabulary::kMaxSize},
    {"packedAscii", 6, 1, ParameterVocabulary::kMaxSize},
    {"date", 3, 3, 3},
    {"time", 4, 4, 4},
}};

struct Table {
    int16_t code;
    std::string_view name;
};

// Code 0 must stay unused, because the lookups take it to mean that there is no table.
constexpr std::array<Table, 24> kTables = {{
    {2, "Engineering Unit Codes"},
    {3, "Transfer Function Codes"},
    {4, "Material Codes"},
    {6, "Alarm Selection Codes"},
    {7, "Write Protect Codes"},
    {8, "Manufacturer Identification Codes"},
    {9, "Burst Mode Control Codes"},
    {10, "Physical Signaling Codes"},
    {11, "Flag Assignments"},
    {12, "Transfer Service Function Codes"},
    {13, "Transfer Service Identification Codes"},
    {14, "Operating Mode Codes"},
    {15, "Analog Output Modes Codes"},
    {16, "Loop Current Mode Codes"},
    {17, "Extended Device Status Codes"},
    {18, "Lock Device Codes"},
    {19, "Write Device Variable Codes"},
    {20, "Device Variable Family Codes"},
    {21, "Device Variable Classification Codes"},
    {22, "Trim Point Codes"},
    {23, "Capture Mode Codes"},
    {24, "Physical Layer Type Codes"},
    {25, "Lock Device Status"},
    {26, "Analog Channel Flags"},
}};

// By the bits of the command kinds: read 1, write 2, action 4.
constexpr std::array<std::string_view, 8> kUsageTexts = {"-/-", "R", "W", "R/W", "A", "R/A", "W/A", "R/W/A"};

// Used both when names are indexed and when they are looked up, so " Flow" and "FLOW" meet under
// one key.
std::string nameKey(std::string_view name) { return com::foldCase(com::Trim(name)); }

bool isByteLiteral(std::string_view name) { return com::Trim(name).starts_with('$'); }

// Each kind has its own bit, so kinds can be combined with OR and the sum indexes the usage texts.
// A command of another type adds no bit.
int commandBit(PandevCommand::Fdt_commandType type) {
    switch (type) {
    case PandevCommand::fdt_read:
        return 1;
    case PandevCommand::fdt_write:
        return 2;
    case PandevCommand::fdt_action:
        return 4;
    default:
        return 0;
    }
}

// The pointer refers to the constant table and stays valid. Null means that no rule exists, which
// callers treat as a case of its own, not as an error.
const SizeRule* sizeRuleOf(std::string_view typeText) {
    const auto rule = std::ranges::find(kSizeRules, typeText, &SizeRule::type);
    return rule == kSizeRules.end() ? nullptr : &*rule;
}

} // namespace

const std::vector<std::string>& ParameterVocabulary::CommandTypes() {
    static const std::vector<std::string> kTypes = {"read", "write", "action"};
    return kTypes;
}

const std::vector<std::string>& ParameterVocabulary::ResponseCodeTypes() {
    static const std::vector<std::string> kTypes = {" ", "error", "warning", "ok"};
    return kTypes;
}

const std::vector<std::string>& ParameterVocabulary::ParameterTypes() {
    // Built once, on the first call, from the same tables that the size and code lookups search,
    // so the offered texts match them exactly.
    static const std::vector<std::string> kTypes = [] {
        std::vector<std::string> types;
        for (const auto& rule : kSizeRules)
            types.emplace_back(rule.type);
        for (const auto& table : kTables)
            types.emplace_back(table.name);
        return types;
    }();
    return kTypes;
}

std::optional<int16_t> ParameterVocabulary::DefaultSize(std::string_view typeText) {
    if (typeText.empty())
        return std::nullopt;
    const auto rule = sizeRuleOf(typeText);
    // A type without a rule still gets 1; only the empty text gives no size at all.
    return rule ? rule->defaultSize : int16_t{1};
}

bool ParameterVocabulary::IsSizeAccepted(std::string_view typeText, int32_t size) {
    // The general range applies even where there is no rule. So "unsigned" with 5 passes here but
    // fails its own limit of 4, while "double" with 8 is accepted.
    if (size < 1 || size > kMaxSize)
        return false;
    const auto rule = sizeRuleOf(typeText);
    return !rule || (size >= rule->smallest && size <= rule->largest);
}

int16_t ParameterVocabulary::TableCodeFromName(std::string_view name) {
    const auto table = std::ranges::find(kTables, name, &Table::name);
    return table == kTables.end() ? int16_t{0} : table->code;
}

std::string ParameterVocabulary::TableNameFromCode(int32_t code) {
    // The comparison is made in int32_t, so a large code such as 65538 is not cut down to 2 and
    // mistaken for a table.
    const auto table = std::ranges::find(kTables, code, [](const Table& t) { return int32_t{t.code}; });
    return table == kTables.end() ? std::string() : std::string(table->name);
}

// The document is shared, so it lives as long as the vocabulary. It must not be null, since the
// member functions use it without a check.
ParameterVocabulary::ParameterVocabulary(std::shared_ptr<PandevCommand::CXML_FDT> document)
    : m_document(std::move(document)) {}

// Builds the index on the first call and returns the kept one afterwards. The member is mutable so
// that const questions can trigger the build.
const ParameterVocabulary::CommandIndex& ParameterVocabulary::index() const {
    if (m_index)
        return *m_index;
    auto& index = m_index.emplace();
    for (const auto& command : *m_document->HARTCommand()) {
        const int32_t number = command->commandNumber();
        ++index.commandsOfNumber[number];
        // A command counts once for a parameter however often it names it.
        std::unordered_set<std::string> named;
        // Generic because requests and responses are different types. A command may lack either
        // one, and the missing part is skipped.
        const auto collect = [&named](const auto& part) {
            if (!part)
                return;
            for (const auto& entry : *part->ParameterName())
                named.insert(nameKey(entry->name()));
        };
        collect(command->Request());
        collect(command->Response());
        const int bit = commandBit(command->commandType());
        // The set's order does not matter: each key receives this command's number once, so every
        // list follows document order. Two commands sharing number 3 give "3,3".
        for (const auto& key : named) {
            auto& usage = index.usage[key];
            usage.bits |= bit;
            usage.commands.push_back(number);
        }
    }
    return index;
}

// The result points into the kept index and lives as long as this vocabulary. Null means that no
// command names the parameter.
const ParameterVocabulary::Usage* ParameterVocabulary::usageOf(const std::string& name) const {
    const auto& usage = index().usage;
    const auto found = usage.find(nameKey(name));
    return found == usage.end() ? nullptr : &found->second;
}

std::shared_ptr<PandevCommand::CXML_CmdParameter> ParameterVocabulary::FindParameter(const std::string& name) const {
    const auto* parameter = m_document->CmdParameter()->Find(name);
    return parameter ? *parameter : nullptr;
}

std::string ParameterVocabulary::ParameterTypeText(const std::string& name) const {
    // Tested before the lookup, because a literal has a type without being a parameter of the
    // document.
    if (isByteLiteral(name))
        return "byte";
    const auto parameter = FindParameter(name);
    if (!parameter)
        return {};
    // A table code takes precedence over the data type. If the code is not in the table list, the
    // text is empty and does not fall back to the keyword.
    if (parameter->tableCode() > 0)
        return TableNameFromCode(parameter->tableCode());
    return DataTypeKeyword(parameter->dataType());
}

std::string ParameterVocabulary::ParameterSizeText(const std::string& name) const {
    if (isByteLiteral(name))
        return "1";
    const auto parameter = FindParameter(name);
    return parameter ? std::to_string(parameter->size()) : std::string();
}

std::string ParameterVocabulary::ParameterCommentText(const std::string& name) const {
    const auto parameter = FindParameter(name);
    return parameter ? parameter->parameterComment() : std::string();
}

std::string ParameterVocabulary::ParameterUsageText(const std::string& name) const {
    const auto* usage = usageOf(name);
    // A parameter named by a read and a write command has 1 | 2 = 3, which selects "R/W". Three
    // bits reach at most 7, the last entry. An unknown name uses entry 0.
    return std::string(kUsageTexts[static_cast<size_t>(usage ? usage->bits : 0)]);
}

std::string ParameterVocabulary::CommandsUsingParameter(const std::string& name) const {
    const auto* usage = usageOf(name);
    std::string numbers;
    if (!usage)
        return numbers;
    // Commands of an unrecognised type are listed here too, so a parameter can show "-/-" as usage
    // and still have numbers.
    for (const auto number : usage->commands) {
        if (!numbers.empty())
            numbers += ',';
        numbers += std::to_string(number);
    }
    return numbers;
}

std::vector<std::string> ParameterVocabulary::SortedParameterNames() const {
    std::vector<std::string> names;
    // Parameters without a name element are left out. Equal names are not merged.
    for (const auto& parameter : *m_document->CmdParameter())
        if (const auto name = parameter->ParameterName())
            names.push_back(name->name());
    std::ranges::sort(names);
    return names;
}

bool ParameterVocabulary::IsSingleCommandNumber(int32_t number) const {
    const auto& counts = index().commandsOfNumber;
    const auto found = counts.find(number);
    // The count includes the command being edited if it is already in the document, so 1 still
    // means single. An absent number also gives true, and the search adds no entry for it.
    return found == counts.end() || found->second <= 1;
}

} // namespace FrameSmith
