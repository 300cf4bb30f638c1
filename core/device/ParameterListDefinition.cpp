/*
 * Builds the read-only descriptions from which variable lists make their instances, and reuses an
 * earlier result while somebody still holds it. Control starts at a fixed table of internal
 * variables; an extension copies the previous definition and then merges the request and response
 * fields of a definition tree, command by command. Inherited variables keep their positions and
 * new ones follow, so a position below the inherited count means the same variable in both
 * definitions. The caches hold weak pointers and belong to one thread, so a caller must keep the
 * pointer it gets. A definition changes only while it is being built.
 */
#include "core/device/ParameterListDefinition.h"

#include "core/dtm/Trace.h"
#include "core/hart/detail/CommandKey.h"

#include "PandevCommand/CXML_FDT.h"

#include <algorithm>

namespace PandevDtm {

namespace {

// The DTM's own variables, in the order they are created.
struct InternalVariable {
    const char* name;
    fdt::Fdt_dataType dataType;
    const char* id;
    const char* descriptor;
    int16_t size;
    bool opc;
    bool persistent;
    bool readAccess;
};

// A row's index becomes its position in the internal definition, and UnreadCopies puts these nine
// rows first in the same order, at positions 0 to 8. Write access has no column because Internal
// sets it to false for every row.
constexpr InternalVariable kInternalVariables[] = {
    {"ZEB_DEVICE_UPLOAD", fdt::fdt_byte, "", "", 0, false, true, false},
    {"POLL_ADDR", fdt::fdt_byte, "", "POLL_ADDR", 0, false, true, false},
    {"ZEB_DTM_REVISION", fdt::fdt_ascii, "", "DTM Revision", 0, false, true, false},
    {"ZEB_OUTPUT_CURRENT_FIXED", fdt::fdt_byte, "", "", 0, false, true, false},
    {"ZEB_COMMENT", fdt::fdt_ascii, "", "", 99, false, true, false},
    {"ZEB_DOCUMENT_LINK", fdt::fdt_ascii, "", "", 0, false, true, false},
    {"RESPONSE_COM", fdt::fdt_byte, "197342AA-964C-4df1-9643-E61513C71311", "HART Communication Error", 1, true,
     false, true},
    {"RESPONSE_BYTE0", fdt::fdt_byte, "D89CF3A4-9898-4b8b-8161-859C5687E7E4", "HART Command Error (1. Byte)", 1,
     true, false, true},
    {"RESPONSE_BYTE1", fdt::fdt_byte, "FE811DF7-292A-40f4-A0A5-6A5A46605049", "HART Command Error (2. Byte)", 1,
     true, false, true},
};

std::shared_ptr<CommandArgs::CXML_Commands> commandEntry(const PandevCommand::CXML_HARTCommand& command) {
    auto entry = std::make_shared<CommandArgs::CXML_Commands>();
    entry->commandNumber(command.commandNumber());
    entry->commandExtension(command.commandExtension());
    // Numbered alike in both models; the definitions' "action" (3) reads as "readWrite" here.
    entry->commandType(static_cast<CommandArgs::Fdt_commandType>(command.commandType()));
    return entry;
}

// Definitions are built and shared on one thread, as the definition trees they come from are.
thread_local std::weak_ptr<const ParameterListDefinition> internalDefinition;
// An entry whose definition has been freed stays here as an expired pointer until the next Extend
// on this thread removes it.
thread_local std::vector<std::weak_ptr<const ParameterListDefinition>> extendedDefinitions;

// Both trees define commands of one device type, named by manufacturer and device type.
bool sameDeviceType(PandevCommand::CXML_FDT& one, PandevCommand::CXML_FDT& other) {
    // A tree without a device type matches nothing, not even another such tree, so it is taken as
    // an extension and not as a reload.
    const auto first = one.DtmDeviceType();
    const auto second = other.DtmDeviceType();
    return first && second && first->manufacturerId() == second->manufacturerId() &&
           first->deviceTypeId() == second->deviceTypeId();
}

} // namespace

// A previous definition without a tree, such as the internal one, is never replaced; it stays held
// as the base of whatever extends it.
bool ParameterListDefinition::reloads(const ParameterListDefinition& previous, PandevCommand::CXML_FDT& root) {
    return previous.m_root && sameDeviceType(*previous.m_root, root);
}

const ParameterListDefinition::Variable* ParameterListDefinition::find(std::string_view name) const {
    // The stored value is an index into m_variables. The pointer returned to the caller stays good
    // because a finished definition adds no more variables.
    const size_t* position = m_positions.Find(name);
    return position ? &m_variables[*position] : nullptr;
}

size_t ParameterListDefinition::position(std::string_view name) const {
    const size_t* position = m_positions.Find(name);
    return position ? *position : npos;
}

void ParameterListDefinition::add(Variable variable) {
    // The position must be taken before the push, when the size is still the index of the
    // newcomer: with nine variables held, the tenth gets position 9. The name must also be read
    // before the variable is moved away.
    m_positions.Add(m_variables.size(), variable.name);
    m_variables.push_back(std::move(variable));
}

// Gives write access to a variable and notes an inherited position once in m_merged, however many
// fields touch it. Variables new in this definition are not noted, as merged() tells only what
// changed against the previous one. The reference holds until the next add, which may move the
// vector.
ParameterListDefinition::Variable& ParameterListDefinition::changeable(size_t position) {
    if (position < m_inherited && std::find(m_merged.begin(), m_merged.end(), position) == m_merged.end())
        m_merged.push_back(position);
    return m_variables[position];
}

std::shared_ptr<const ParameterListDefinition> ParameterListDefinition::Internal() {
    // The pointer is locked once and returned, so the definition cannot be freed between the test
    // and its use.
    if (auto held = internalDefinition.lock())
        return held;
    auto definition = std::make_shared<ParameterListDefinition>();
    for (const auto& row : kInternalVariables) {
        // The collections are made empty rather than left null, so that readers can walk them
        // without a test. The table code stays at its default 0.
        definition->add({.name = row.name,
                         .id = row.id,
                         .descriptor = row.descriptor,
                         .dataType = row.dataType,
                         .opc = row.opc,
                         .persistent = row.persistent,
                         .internal = true,
                         .readAccess = row.readAccess,
                         .writeAccess = false,
                         .size = row.size,
                         .commands = std::make_shared<CommandsCollection::element_type>(),
                         .functions = std::make_shared<FunctionsCollection::element_type>()});
    }
    internalDefinition = definition;
    return definition;
}

std::shared_ptr<const ParameterListDefinition> ParameterListDefinition::UnreadCopies() const {
    if (auto held = m_unreadCopies.lock())
        return held;
    auto copies = std::make_shared<ParameterListDefinition>();
    const auto internal = Internal();
    // The weak pointer serves previous(); the strong one in m_base is what keeps the internal
    // definition alive as long as these copies.
    copies->m_previous = internal;
    copies->m_base = internal;
    for (const auto& variable : internal->m_variables)
        copies->add(variable);
    // Set after the internal variables and before the others, so that it marks the border: with
    // nine internal ones, the first copied variable stands at position 9.
    copies->m_inherited = copies->m_variables.size();
    // One empty pair serves all the copied variables. That works because lists read these
    // collections and do not change them.
    const auto commands = std::make_shared<CommandsCollection::element_type>();
    const auto functions = std::make_shared<FunctionsCollection::element_type>();
    for (const auto& variable : m_variables) {
        // A name of the DTM's own keeps the DTM's variable.
        if (variable.internal || copies->m_positions.Find(variable.name))
            continue;
        // What a variable made bare holds: both access rights, no descriptor.
        copies->add({.name = variable.name,
                     .id = variable.id,
                     .dataType = variable.dataType,
                     .opc = variable.opc,
                     .persistent = variable.persistent,
                     .internal = false,
                     .readAccess = true,
                     .writeAccess = true,
                     .tableCode = variable.tableCode,
                     .size = variable.size,
                     .commands = commands,
                     .functions = functions});
    }
    m_unreadCopies = copies;
    return copies;
}

// Compares objects by identity, not by content: the same previous definition, the same tree, and
// the same command parameters under the same keys in the same order. An equal tree loaded a second
// time is a different object and gives a new definition.
bool ParameterListDefinition::builtFrom(const ParameterListDefinition* previous, const PandevCommand::CXML_FDT* root,
                                        const CommandParameterCollection& commandParameters) const {
    if (m_previous.lock().get() != previous || m_root.get() != root ||
        m_commandParameters.size() != static_cast<size_t>(commandParameters.Count()))
        return false;
    for (long i = 1; i <= commandParameters.Count(); ++i) {
        // The collection counts from 1 and the vector from 0, so item 1 is compared with element
        // 0.
        const auto& held = m_commandParameters[static_cast<size_t>(i - 1)];
        if (held.first != commandParameters.Item(i) || held.second != commandParameters.KeyOf(i))
            return false;
    }
    return true;
}

std::shared_ptr<const ParameterListDefinition> ParameterListDefinition::Extend(
    const std::shared_ptr<const ParameterListDefinition>& previous,
    const std::shared_ptr<PandevCommand::CXML_FDT>& root, CommandParameterCollection& commandParameters) {
    auto& cache = extendedDefinitions;
    std::erase_if(cache, [](const auto& held) { return held.expired(); });
    for (const auto& weak : cache) {
        auto held = weak.lock();
        if (held && held->builtFrom(previous.get(), root.get(), commandParameters))
            return held;
    }

    auto definition = std::make_shared<ParameterListDefinition>();
    definition->m_previous = previous;
    const bool reload = previous && reloads(*previous, com::objectOf(root, "ParameterListManager"));
    // On a reload the base skips the replaced definition. If A extends the internal definition and
    // B reloads A, B holds the internal one strongly and A weakly, so A goes when its last list
    // does.
    definition->m_base = reload ? previous->m_base : previous;
    definition->m_root = root;
    definition->m_commandParameters.reserve(static_cast<size_t>(commandParameters.Count()));
    for (long i = 1; i <= commandParameters.Count(); ++i)
        definition->m_commandParameters.emplace_back(commandParameters.Item(i), commandParameters.KeyOf(i));
    if (previous) {
        definition->m_variables.reserve(previous->m_variables.size());
        // The copied variables still share their command and function collections with the
        // previous definition. addFields relies on that and copies a commands collection before it
        // adds to it.
        for (const auto& variable : previous->m_variables)
            definition->add(variable);
    }
    // Must stand after the copying and before the first addFields, which uses this count to tell
    // inherited variables from new ones.
    definition->m_inherited = definition->m_variables.size();
    for (const auto& command : *com::objectOf(root, "ParameterListManager").HARTCommand()) {
        if (const auto request = com::objectOf(command, "ParameterListManager").Request())
            definition->addFields(previous.get(), *command, *request->ParameterName(), commandParameters, true);
        if (const auto response = command->Response())
            definition->addFields(previous.get(), *command, *response->ParameterName(), commandParameters, false);
    }
    // Entered after all fields are merged, so a build that raises leaves no half-filled definition
    // for a later call to find.
    cache.push_back(definition);
    return definition;
}

void ParameterListDefinition::addFields(
    const ParameterListDefinition* extended, const PandevCommand::CXML_HARTCommand& command,
    const com::Collection<std::shared_ptr<PandevCommand::CXML_ParameterName>>& fields,
    CommandParameterCollection& commandParameters, bool fromRequest) {
    // Request and response of a command give the same key, so a variable found in both gets the
    // command once.
    const std::string key = detail::commandKey(command.commandNumber(), command.commandExtension());
    for (const auto& field : fields) {
        // A field that names no command parameter (a constant byte "$n", a typing error) adds nothing.
        const auto* found = commandParameters.Find(com::objectOf(field, "ParameterListManager").name());
        if (!found)
            continue;
        auto& commandParameter = com::objectOf(*found, "ParameterListManager");
        // Two names are in play: the field's name finds the command parameter, and that
        // parameter's own ParameterName names the variable. Variables are looked up and stored
        // under the second.
        const std::string& name = com::objectOf(commandParameter.ParameterName(), "ParameterListManager").name();
        const size_t* position = m_positions.Find(name);
        if (!position) {
            // A variable met first in a request starts as writable, one met first in a response as
            // readable. The other right is added when a later field of the other kind names it;
            // merging takes no right away.
            auto commands = std::make_shared<CommandsCollection::element_type>();
            commands->Add(commandEntry(command), key);
            add({.name = name,
                 .id = commandParameter.id(),
                 .descriptor = commandParameter.parameterComment(),
                 .dataType = commandParameter.dataType(),
                 .opc = commandParameter.opc(),
                 .persistent = commandParameter.persistent(),
                 .internal = false,
                 .readAccess = !fromRequest,
                 .writeAccess = fromRequest,
                 .tableCode = commandParameter.tableCode(),
                 .size = commandParameter.size(),
                 .commands = std::move(commands),
                 .functions = std::make_shared<FunctionsCollection::element_type>()});
            continue;
        }
        // A variable defined before takes the newer attributes; its first data type stays, as the
        // values the lists hold are of that type.
        auto& variable = changeable(*position);
        variable.tableCode = commandParameter.tableCode();
        variable.opc = commandParameter.opc();
        variable.persistent = commandParameter.persistent();
        variable.id = commandParameter.id();
        variable.size = commandParameter.size();
        variable.descriptor = commandParameter.parameterComment();
        (fromRequest ? variable.writeAccess : variable.readAccess) = true;
        if (variable.dataType != commandParameter.dataType())
            Trace("Variable " + variable.name + " got two different data types", ServiceType::allSupport);
        if (variable.commands->Exists(key))
            continue;
        // The collection may be the previous definition's, which stays as it is.
        if (*position < m_inherited && extended &&
            variable.commands == extended->m_variables[*position].commands) {
            // Reached while the variable still points at the previous definition's collection. The
            // entries themselves are shared and only the collection is new. Afterwards the
            // pointers differ, so a further command for the same variable goes straight into this
            // copy.
            auto commands = std::make_shared<CommandsCollection::element_type>();
            for (long i = 1; i <= variable.commands->Count(); ++i)
                commands->Add(variable.commands->Item(i), variable.commands->KeyOf(i));
            variable.commands = std::move(commands);
        }
        variable.commands->Add(commandEntry(command), key);
    }
}

} // namespace PandevDtm
