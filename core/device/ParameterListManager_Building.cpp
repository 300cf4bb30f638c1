// Building the list: the internal variables and the variables of the command definitions.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/Trace.h"
#include "core/hart/detail/CommandKey.h"

#include "PandevCommand/CXML_FDT.h"
#include "com/Conversions.h"
#include "com/Strings.h"

#include <algorithm>

namespace PandevDtm {

namespace {

// A parameter as a definition makes it, before its variable and carriers are given to it; both
// kinds of definition (the shared one and the one read from the files) name the same fields.
template <class Definition>
std::shared_ptr<CommandArgs::CXML_Parameter> newParameter(const Definition& definition) {
    auto parameter = std::make_shared<CommandArgs::CXML_Parameter>();
    // A new parameter starts unchanged, which is also what Entry::dirty() answers for a variable
    // whose objects are not made yet.
    parameter->dirty(false);
    parameter->internal(definition.internal);
    parameter->size(definition.size);
    return parameter;
}

// What a definition says of a parameter and its variable beyond the carriers.
template <class Definition, class Variable, class Value>
void describe(CommandArgs::CXML_Parameter& parameter, Variable& variable, Value& value, const Definition& definition) {
    parameter.id(definition.id);
    parameter.opc(definition.opc);
    parameter.persistent(definition.persistent);
    parameter.tableCode(definition.tableCode);
    // Both flags are set outright here, to false as well as to true, which suits a variable just
    // made. takeAttributes, which updates variables already in use, can only add access.
    value.setReadAccess(definition.readAccess);
    value.setWriteAccess(definition.writeAccess);
    variable.setDescriptor(definition.descriptor);
}

// Makes the entry without its key. The callers store it under detail::commandKey of the same
// number and extension, and find it again by that key.
std::shared_ptr<CommandArgs::CXML_Commands> commandEntry(int16_t number, const std::string& extension,
                                                         int32_t commandType) {
    auto entry = std::make_shared<CommandArgs::CXML_Commands>();
    entry->commandNumber(number);
    entry->commandExtension(extension);
    // Numbered alike in both models; the definitions' "action" (3) reads as "readWrite" here.
    entry->commandType(static_cast<CommandArgs::Fdt_commandType>(commandType));
    return entry;
}

} // namespace

// Sets up the DTM's own variables in one of two ways. A list that is still empty and has no
// definition adopts the shared internal definition and makes its variables at once. In the other
// case the variables are added one by one to what the list holds, and the list no longer follows a
// definition.
void ParameterListManager::Initialize(std::shared_ptr<xml::SchemaCache> schemaCache) {
    started(kManagerPrefix, "Initialize");
    m_schemaCache = std::move(schemaCache);
    auto internal = ParameterListDefinition::Internal();
    // Only a list that holds nothing yet follows the shared definition; a second call raises 457.
    if (followsDefinition() && !m_definition) {
        // Without a collection, adopt only sizes m_made and leaves the new slots empty, so the
        // loop below makes the variables. With an empty collection already present, adopt adds
        // them to it itself.
        adopt(std::move(internal));
        // The DTM's own few variables serve every instance from its start.
        for (size_t position = 0; position < m_made.size(); ++position)
            made(position);
    } else {
        m_ownStructure = true;
        for (const auto& variable : internal->variables())
            addParameter(instanceOf(variable));
    }
    // Made with the list, as its own variables are: every save of the data set carries it.
    m_recordVariable = CreateVariable(std::string(kOriginsVariable), fdt::fdt_ascii, com::Variant(std::string()));
    m_recordInVariable.clear();
    ended(kManagerPrefix, "Initialize");
}

// The strict form: names written before a definition named them rule it out. Initialize and
// takeSharedCopies need it, because they match the list to a definition without looking at such
// names.
bool ParameterListManager::followsDefinition() {
    return m_loose.empty() && followsDefinitionWithLoose();
}

// Tells whether the list is still its definition plus the names noted in m_loose. Without a
// collection there is nothing that could differ.
bool ParameterListManager::followsDefinitionWithLoose() {
    if (!m_variables)
        return true;
    const size_t defined = m_definition ? m_definition->variables().size() : 0;
    // Only the number of variables is compared. With 40 defined variables and 2 loose names the
    // collection must hold 42; a variable added without being noted makes it 43, and the list
    // counts as having its own structure.
    return !m_ownStructure && static_cast<size_t>(m_variables->Parameter()->Count()) == defined + m_loose.size();
}

// While a collection exists, this must run before the new variable is added to it. Afterwards the
// count would already be one higher than the definition and the noted names explain, and the list
// would be marked as having its own structure.
void ParameterListManager::noteNewName(std::string_view name) {
    if (followsDefinitionWithLoose())
        m_loose.emplace_back(name);
    else
        m_ownStructure = true;
}

// Has to hold before spread is called, since spread uses each position as an index without testing
// for npos. With no loose names the answer is true.
bool ParameterListManager::definesLoose(const ParameterListDefinition& definition) const {
    return std::all_of(m_loose.begin(), m_loose.end(), [&](const std::string& name) {
        return definition.position(name) != ParameterListDefinition::npos;
    });
}

// Changes the list from a collection back to slots by position. Each held variable must have a
// place in the given definition: the loose ones are tested by definesLoose, the others come from
// the definition that this one extends. Places nobody held stay empty and are made when asked for.
void ParameterListManager::spread(const ParameterListDefinition& definition) {
    std::vector<Parameter> made(definition.variables().size());
    for (const auto& parameter : *m_variables->Parameter())
        made[definition.position(variableOf(parameter).name())] = parameter;
    m_made = std::move(made);
    // A null m_variables is what tells the other methods that m_made holds the variables, so the
    // collection may go only after its parameters have been moved to their slots.
    m_variables.reset();
}

// Brings an existing parameter in line with a definition, without touching its value, its data
// type, its dirty flag or its functions. Both adopt and RestoreStructure use it on variables that
// may already hold readings.
void ParameterListManager::takeAttributes(CommandArgs::CXML_Parameter& parameter,
                                          const ParameterListDefinition::Variable& source) {
    parameter.tableCode(source.tableCode);
    parameter.opc(source.opc);
    parameter.persistent(source.persistent);
    parameter.id(source.id);
    parameter.size(source.size);
    // The parameter now refers to the definition's commands. Additions must therefore go through
    // ownCommands, which gives the parameter its own collection first.
    parameter.Commands(source.commands);
    auto& variable = required(parameter.DtmVariable());
    variable.setDescriptor(source.descriptor);
    // Access is only ever granted by further definitions, never taken.
    auto& value = required(variable.Value());
    if (source.readAccess)
        value.setReadAccess(true);
    if (source.writeAccess)
        value.setWriteAccess(true);
}

// Moves the list on to a definition that extends the present one. Inherited variables that the new
// definition changed are updated first, then the added ones are taken in, and only then is the
// definition replaced.
void ParameterListManager::adopt(std::shared_ptr<const ParameterListDefinition> definition) {
    const auto& defined = definition->variables();
    // Slots already made keep their positions, because inherited variables come first. Going from
    // 10 variables to 14 leaves slots 0 to 9 as they are and appends 10 to 13 empty; the second
    // loop then starts at inherited(), which is 10.
    if (!m_variables)
        m_made.resize(defined.size());
    for (const size_t position : definition->merged()) {
        // A variable not made yet is made from the new definition when asked for.
        if (const auto parameter = m_variables ? find(defined[position].name) : m_made[position])
            takeAttributes(*parameter, defined[position]);
    }
    for (size_t position = definition->inherited(); position < defined.size(); ++position) {
        const auto& source = defined[position];
        // Only a list with loose names can already hold a variable that the definition adds. It is
        // looked up by name in a collection, or by position in the slots that spread has filled.
        const auto loose = m_loose.empty() ? nullptr : m_variables ? find(source.name) : m_made[position];
        if (loose) {
            // Written before any definition named it: the value stays, the rest is the definition's.
            takeAttributes(*loose, source);
            loose->Functions(source.functions);
        } else if (m_variables) {
            addParameter(instanceOf(source));
        }
    }
    // Cleared only after the loop, which needs the names to recognise loose variables. From here
    // on the count of a collection has to match the definition alone.
    m_loose.clear();
    m_definition = std::move(definition);
}

// Makes the objects of one defined variable, with a value not read yet. Functions and commands
// come from the shared definition rather than being built anew as in XVariable, so ownCommands has
// to copy the commands before one is added.
ParameterListManager::Parameter ParameterListManager::instanceOf(const ParameterListDefinition::Variable& definition) {
    auto parameter = newParameter(definition);
    auto variable = CreateUnreadVariable(definition.name, definition.dataType);
    parameter->DtmVariable(variable);
    parameter->Functions(definition.functions);
    parameter->Commands(definition.commands);
    describe(*parameter, *variable, required(variable->Value()), definition);
    return parameter;
}

// Gives this list the source's external variables without their values. The shared way is tried
// first; when it declines, it has changed nothing, and the variables are copied one by one into
// the collection.
void ParameterListManager::TakeUnreadCopies(ParameterListManager& source) {
    if (takeSharedCopies(source))
        return;
    // The collection must exist from here on, as the next line dereferences it.
    hold();
    auto& held = *m_variables->Parameter();
    // The source's variables are read, not made: it stays as it was.
    source.ReadEachParameter([&](CommandArgs::CXML_Parameter& parameter) {
        const auto& variable = parameter.DtmVariable();
        if (parameter.internal() || !variable || held.Exists(variable->name()))
            return;
        held.Add(unreadCopy(parameter), variable->name());
    });
}

// Takes the copies as a definition, so that objects are needed only where the source differs from
// it. False means that the caller has to copy one by one; it is returned before the list is
// changed.
bool ParameterListManager::takeSharedCopies(ParameterListManager& source) {
    if (m_variables || !m_definition || !followsDefinition() || !source.m_definition || !source.followsDefinition())
        return false;
    auto copies = source.m_definition->UnreadCopies();
    // Taken before: what the list holds stays, as a copy already held does.
    if (m_definition == copies)
        return true;
    // The list holds more than the DTM's own variables.
    if (m_definition != copies->previous())
        return false;
    // Passed as a copy of the pointer, since the walk below still looks up positions in the same
    // definition.
    adopt(copies);
    source.walk([&](Entry& entry) {
        // An entry not made still matches its definition, so only variables made in the source can
        // need a copy of their own.
        if (!entry.isMade() || entry.internal())
            return;
        auto& parameter = required(entry.parameter());
        const auto& variable = parameter.DtmVariable();
        if (!variable)
            return;
        const size_t position = copies->position(variable->name());
        // Positions below inherited() belong to variables this list had before, which must not be
        // replaced by copies.
        if (position < copies->inherited() || position == ParameterListDefinition::npos)
            return;
        // A variable like its definition leaves its slot empty and is made on demand. One that is
        // dirty, or whose size differs from the definition's, gets an object now, because the
        // definition could not reproduce it.
        if (!copiedAlike(parameter, copies->variables()[position]))
            m_made[position] = unreadCopy(parameter);
    });
    return true;
}

// Copies the description but not the value, the access flags, the descriptor, the functions or the
// commands. The fields taken here are those that copiedAlike compares; a field added to one must
// be added to the other, or a difference would be lost in takeSharedCopies.
ParameterListManager::Parameter ParameterListManager::unreadCopy(CommandArgs::CXML_Parameter& source) {
    const auto& variable = source.DtmVariable();
    auto copy = std::make_shared<CommandArgs::CXML_Parameter>();
    copy->dirty(source.dirty());
    copy->id(source.id());
    copy->opc(source.opc());
    copy->persistent(source.persistent());
    copy->size(source.size());
    copy->tableCode(source.tableCode());
    copy->DtmVariable(CreateUnreadVariable(required(variable).name(), GetVariableDataType(variable)));
    return copy;
}

// The dirty flag must be off because a variable not made yet reads as unchanged. Names are
// compared exactly, so a difference in case alone is enough to need a separate copy.
bool ParameterListManager::copiedAlike(CommandArgs::CXML_Parameter& source,
                                       const ParameterListDefinition::Variable& place) {
    const auto& variable = source.DtmVariable();
    return !source.dirty() && source.id() == place.id && source.opc() == place.opc &&
           source.persistent() == place.persistent && source.size() == place.size &&
           source.tableCode() == place.tableCode && variable->name() == place.name &&
           GetVariableDataType(variable) == place.dataType;
}

// Returns a commands collection that may be added to. While the parameter still uses its
// definition's collection, it is given a copy first; otherwise the addition would show in other
// lists that share the definition.
ParameterListManager::CommandsCollection ParameterListManager::ownCommands(const Parameter& parameter) {
    auto commands = parameter->Commands();
    const auto* defined = m_definition ? m_definition->find(variableOf(parameter).name()) : nullptr;
    // Compares the collections by identity, not by content: one copied earlier is already the
    // parameter's own and is returned as it is.
    if (!defined || defined->commands != commands)
        return commands;
    auto copy = std::make_shared<CommandsCollection::element_type>();
    // Positions count from 1. The keys are carried over so that Exists still finds the commands;
    // the entries themselves stay shared and must not be altered through the copy.
    for (long i = 1; i <= commands->Count(); ++i)
        copy->Add(commands->Item(i), commands->KeyOf(i));
    parameter->Commands(copy);
    return copy;
}

// Builds a parameter from a definition read from the files, with function and command collections
// of its own. It does not add the parameter to the list; that is left to the caller.
ParameterListManager::Parameter ParameterListManager::XVariable(const VariableDefinition& definition) {
    started(kManagerPrefix, "XVariable");
    auto parameter = newParameter(definition);

    auto variable = CreateUnreadVariable(definition.name, definition.dataType);
    parameter->DtmVariable(variable);
    for (const int16_t functionId : definition.functionIds) {
        auto function = std::make_shared<CommandArgs::CXML_Functions>();
        function->functionId(functionId);
        parameter->Functions()->Add(std::move(function));
    }
    auto& commands = *parameter->Commands();
    // Numbers and extensions are paired by index: with three numbers and two extensions, the third
    // number is skipped.
    for (size_t i = 0; i < definition.commandNumbers.size(); ++i) {
        // An entry without its extension, or one already held, is left out.
        if (i >= definition.commandExtensions.size())
            continue;
        const auto number = definition.commandNumbers[i];
        const auto& extension = definition.commandExtensions[i];
        const std::string key = detail::commandKey(number, extension);
        if (!commands.Exists(key))
            commands.Add(commandEntry(number, extension, definition.commandType), key);
    }

    describe(*parameter, *variable, required(variable->Value()), definition);
    ended(kManagerPrefix, "XVariable");
    return parameter;
}

// Notes what RestoreStructure needs to undo a trial: the definition, and the names when the
// variables are held in a collection. Values are not kept.
ParameterListManager::Structure ParameterListManager::KeepStructure() {
    Structure kept{m_definition, {}};
    // A set that follows its definition holds exactly the definition's variables.
    if (m_variables) {
        const auto& held = *m_variables->Parameter();
        // Names are stored in upper case, so "Pv" is kept as "PV"; the lookup in RestoreStructure
        // has to convert its name the same way.
        for (long position = 1; position <= held.Count(); ++position)
            kept.names.insert(com::UCase(held.KeyOf(position)));
    }
    return kept;
}

// Takes the list back to the kept structure: variables added since are removed, and those that
// stay get the kept definition's attributes again. Their values are left as they are.
void ParameterListManager::RestoreStructure(const Structure& kept) {
    const auto wasHeld = [&](std::string_view name) {
        // No kept names means the definition decides what was held. If there was no definition
        // either, nothing counts as held and the collection is emptied.
        return kept.names.empty() ? kept.definition && kept.definition->position(name) != ParameterListDefinition::npos
                                  : kept.names.contains(com::UCase(name));
    };
    if (m_variables) {
        auto& held = *m_variables->Parameter();
        // Runs from the end because a removal moves the later items down. Going forward, removing
        // item 3 would put item 4 in its place and the next step would miss it.
        for (long position = held.Count(); position >= 1; --position)
            if (!wasHeld(held.KeyOf(position)))
                held.Remove(position);
    }
    if (!kept.definition || m_definition == kept.definition)
        return;
    const auto& defined = kept.definition->variables();
    // Shrinking drops the trial's additions: with 10 kept variables and 14 slots, slots 10 to 13
    // go.
    if (!m_variables) {
        // The trial's definition extends the kept one: its variables come first, in its order.
        m_made.resize(defined.size());
        for (size_t position = 0; position < defined.size(); ++position)
            if (m_made[position])
                takeAttributes(*m_made[position], defined[position]);
    } else {
        for (const auto& variable : defined)
            if (const auto parameter = find(variable.name))
                takeAttributes(*parameter, variable);
    }
    m_definition = kept.definition;
}

// Takes in the commands of a definitions file. If the extended definition covers the loose names,
// the list goes on sharing it; otherwise the fields of each request and response are added to the
// list's own variables.
void ParameterListManager::SetCommandParameter(const std::shared_ptr<PandevCommand::CXML_FDT>& root,
                                               const std::shared_ptr<CommandParameterCollection>& commandParameters) {
    started(kManagerPrefix, "SetCommandParameter");
    auto& parameters = required(commandParameters);
    if (followsDefinitionWithLoose()) {
        auto definition = ParameterListDefinition::Extend(m_definition, root, parameters);
        if (definesLoose(*definition)) {
            // Held as a collection only because of the loose variables: nobody else holds it.
            if (m_variables && !m_loose.empty() && !m_collectionTaken)
                spread(*definition);
            adopt(std::move(definition));
            ended(kManagerPrefix, "SetCommandParameter");
            return;
        }
        // A value of a name this definition does not hold keeps the set's own variables for good.
        m_ownStructure = true;
        m_loose.clear();
    }
    for (const auto& command : *required(root).HARTCommand()) {
        // The request comes first, so a new variable found in both directions is made with write
        // access and then gains read access when the response is merged.
        if (const auto request = required(command).Request())
            addCommandParameters(command, *request->ParameterName(), parameters, true);
        if (const auto response = command->Response())
            addCommandParameters(command, *response->ParameterName(), parameters, false);
    }
    ended(kManagerPrefix, "SetCommandParameter");
}

void ParameterListManager::addCommandParameters(const std::shared_ptr<PandevCommand::CXML_HARTCommand>& command,
                                                const FieldCollection& fields,
                                                CommandParameterCollection& commandParameters,
                                                bool fromRequest) {
    for (const auto& field : fields) {
        // A field that names no command parameter (a constant byte "$n", a typing error) adds nothing.
        const auto* found = commandParameters.Find(required(field).name());
        if (!found)
            continue;
        auto& commandParameter = required(*found);
        const std::string& name = required(commandParameter.ParameterName()).name();
        // A name already held, be it from an earlier command or from the other direction of this
        // one, is merged instead of added a second time.
        if (const auto parameter = find(name)) {
            MergeParameterAttributes(parameter, commandParameter, fromRequest);
            AddCommandNumberToParameterIfNecessary(parameter, *command);
            continue;
        }
        addParameter(XVariable({.name = name,
                                .id = commandParameter.id(),
                                .dataType = commandParameter.dataType(),
                                .commandNumbers = {command->commandNumber()},
                                .commandExtensions = {command->commandExtension()},
                                .opc = commandParameter.opc(),
                                .persistent = commandParameter.persistent(),
                                .commandType = command->commandType(),
                                .internal = false,
                                .readAccess = !fromRequest,
                                .writeAccess = fromRequest,
                                .tableCode = commandParameter.tableCode(),
                                .descriptor = commandParameter.parameterComment(),
                                .size = commandParameter.size()}));
    }
}

// The latest definition wins for the descriptive attributes, while access adds up: a variable seen
// in a request and in a response ends with both flags set. A differing data type is only traced.
void ParameterListManager::MergeParameterAttributes(const Parameter& parameter,
                                                    PandevCommand::CXML_CmdParameter& commandParameter,
                                                    bool fromRequest) {
    started(kManagerPrefix, "MergeParameterAttributes");
    parameter->tableCode(commandParameter.tableCode());
    parameter->opc(commandParameter.opc());
    parameter->persistent(commandParameter.persistent());
    parameter->id(commandParameter.id());
    parameter->size(commandParameter.size());
    auto& variable = variableOf(parameter);
    variable.setDescriptor(commandParameter.parameterComment());
    auto& value = required(variable.Value());
    if (fromRequest)
        value.setWriteAccess(true);
    else
        value.setReadAccess(true);
    // The first definition's data type stays; the values already held are of that type.
    if (GetVariableDataType(parameter->DtmVariable()) != commandParameter.dataType())
        Trace("Variable " + variable.name() + " got two different data types", ServiceType::allSupport);
    ended(kManagerPrefix, "MergeParameterAttributes");
}

void ParameterListManager::AddCommandNumberToParameterIfNecessary(const Parameter& parameter,
                                                                  PandevCommand::CXML_HARTCommand& command) {
    started(kListPrefix, "AddCommandNumberToParameterIfNecessary");
    const std::string key = detail::commandKey(command.commandNumber(), command.commandExtension());
    // The test comes before ownCommands so that a command already known causes no copy of the
    // shared collection. Its existing entry keeps the command type it was first given.
    if (!parameter->Commands()->Exists(key))
        ownCommands(parameter)->Add(
            commandEntry(command.commandNumber(), command.commandExtension(), command.commandType()), key);
    ended(kListPrefix, "AddCommandNumberToParameterIfNecessary");
}

// Compared as a number, so 5 gives false while 6 and 7 give true. It reflects the value held in
// the data set at the time of the call.
bool ParameterListManager::IsHART6OrLater() { return com::CDbl(GetValueByName("UNIV_CMD_REV")) >= 6; }

// Judges by the number alone: 7 to 9 and 20 to 22 are true, while the numbers between them, such
// as 10 or 19, are false.
bool ParameterListManager::IsHART6Command(int16_t number) {
    switch (number) {
    case 7:
    case 8:
    case 9:
    case 20:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

} // namespace PandevDtm
