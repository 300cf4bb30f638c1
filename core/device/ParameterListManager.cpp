/*
 * Keeps the variables of one list and serves lookups, filtered lists and indexes from them. The
 * list is in one of two states: slots by definition position, filled when a variable is first
 * needed, or a complete set once somebody takes the collection or adds to it. hold goes from slots
 * to set; settle goes back when the set was let go and the list still follows its definition.
 * Lookups and walks work in both states. Functions that hand variables out to be changed fill
 * slots, while those that merely read use temporary instances and leave the slots empty.
 */
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/Trace.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/detail/CommandKey.h"
#include "core/hart/detail/TraceStep.h"

#include "PandevTables/Server.h"
#include "plinth/ResourceServer.h"
#include "xml/SchemaCache.h"

#include <algorithm>

namespace PandevDtm {

namespace {

constexpr std::string_view kParameterListManagerClassName = "ParameterListManager";

// The name of the variable list of a DTM function.
std::string FunctionListName(int32_t id) {
    // An id without a name of its own is no failure: the list is called "ErrorParameter" and its
    // content still depends on the id alone.
    switch (id) {
    case 101: return "Identification";
    case 102: return "Configuration";
    case 103: return "Observation";
    case 104: return "Diagnosis";
    case 105: return "Parameterization";
    case 106: return "Simulation";
    case 107: return "Compare";
    case 307: return "Device Communication Statistics";
    case 1001: return "Wireless Configuration";
    default: return "ErrorParameter";
    }
}

// Null entries are skipped, but the collection itself must exist.
bool usedByFunction(const CommandArgs::CXML_Parameter::FunctionsCollection& functions, int32_t id) {
    for (const auto& function : *functions) {
        if (function && function->functionId() == id)
            return true;
    }
    return false;
}

// Number and extension must both match: command 9 with one extension is not command 9 with
// another.
bool transferredBy(const CommandArgs::CXML_Parameter::CommandsCollection& commands, int16_t command,
                   std::string_view extension) {
    for (const auto& entry : *commands) {
        if (entry && entry->commandNumber() == command && entry->commandExtension() == extension)
            return true;
    }
    return false;
}

} // namespace

ParameterListManager::ParameterListManager() { MemoryCountInitialized(kParameterListManagerClassName); }

ParameterListManager::~ParameterListManager() {
    TraceAlways("ParameterListManager --> Class_Terminate");
    TraceAlways("ParameterListManager: " + m_listName);
    // Released by hand so that whatever ends with these members has ended before the count is
    // taken down and the closing trace is written.
    m_schemaCache.reset();
    m_variables.reset();
    m_changed.reset();
    m_auditTrailEntries.reset();
    m_tableServer.reset();
    m_hartVersion.reset();
    MemoryCountTerminated(kParameterListManagerClassName);
    TraceAlways("ParameterListManager <-- Class_Terminate");
}

void ParameterListManager::traceStep(std::string_view prefix, std::string_view operation, std::string_view step) {
    detail::traceStep(prefix, operation, step);
}

// Stands behind the pointer that variables() gives out. Takers share ownership of this object
// while their pointer shows the set, so its destructor runs when the last taker lets go and tells
// the list to try to settle.
struct ParameterListManager::Handout {
    Handout(std::weak_ptr<ParameterListManager> list, std::shared_ptr<CommandArgs::CXML_Parameters> set)
        : m_list(std::move(list)), m_set(std::move(set)) {}
    ~Handout() {
        // The set must be let go before settle is called: settle refuses to work while the set has
        // a holder besides the list, and this member would be one.
        m_set.reset();
        if (const auto list = m_list.lock())
            list->settle();
    }
    Handout(const Handout&) = delete;
    Handout& operator=(const Handout&) = delete;

    std::weak_ptr<ParameterListManager> m_list;
    std::shared_ptr<CommandArgs::CXML_Parameters> m_set;
};

// Takers get the complete set, so the list has to leave its slots first. While the handout lives,
// the set counts two owners, the list and the handout, however many takers there are.
std::shared_ptr<CommandArgs::CXML_Parameters> ParameterListManager::variables() {
    hold();
    m_collectionTaken = true;
    // A handout still alive for the same set is shared, so that settle waits for the last of all
    // takers and not for the last of one group.
    if (const auto handout = m_handout.lock(); handout && handout->m_set == m_variables)
        return {handout, m_variables.get()};
    const auto self = std::dynamic_pointer_cast<ParameterListManager>(weak_from_this().lock());
    // A list that no one shares has no one to tell it the set was let go: it holds it for good.
    if (!self)
        return m_variables;
    const auto handout = std::make_shared<Handout>(self, m_variables);
    m_handout = handout;
    // The pointer shows the set but counts owners of the handout, so releasing it ends the handout
    // and not the set directly.
    return {handout, m_variables.get()};
}

// Returns from the complete set to slots, to free variables that equal what their definition would
// make. The slots are prepared in a local vector, so each early return leaves the list as it was.
void ParameterListManager::settle() {
    if (!m_handout.expired() || !m_variables || !m_definition || !followsDefinition())
        return;
    // Held beside the list, the set or its collection stays as it is.
    const auto& collection = m_variables->Parameter();
    // The list's own hold counts as one; a count of 2 is somebody outside who would be left with a
    // set the list no longer uses.
    if (m_variables.use_count() > 1 || !collection || collection.use_count() > 1)
        return;
    const auto& defined = m_definition->variables();
    // An empty slot stands for a variable that can be made again from its definition, so only
    // parameters that differ or are shared are put here.
    std::vector<Parameter> kept(defined.size());
    std::vector<bool> met(defined.size());
    // The variable is not held here: whether anyone else holds it is asked by its count.
    const auto positionOf = [&](const Parameter& parameter) {
        const auto variable = parameter ? parameter->DtmVariable() : nullptr;
        return variable ? m_definition->position(variable->name()) : ParameterListDefinition::npos;
    };
    // Walked by reference on purpose: a copy of the pointer would raise the use count that
    // madeAsDefined checks, and no parameter would pass as unshared.
    for (const auto& parameter : *collection) {
        const size_t position = positionOf(parameter);
        // A parameter the definition does not know, or a second one for the same position, has no
        // slot to go to, so the whole set stays.
        if (position == ParameterListDefinition::npos || met[position])
            return;
        met[position] = true;
        // The DTM's own variables serve every instance from its start.
        if (parameter->internal() || !madeAsDefined(parameter, defined[position]))
            kept[position] = parameter;
    }
    // The kept parameters are owned by the slots before the set is released, so they survive it as
    // the same objects.
    m_made = std::move(kept);
    m_variables.reset();
    m_collectionTaken = false;
}

// True when the parameter can be dropped and made again without anyone noticing: nobody else holds
// it or its parts, its attributes and collections are those of the definition, and its value is
// the unread one. A new attribute that an instance can change has to be compared here too, or
// settle would lose the change.
bool ParameterListManager::madeAsDefined(const Parameter& parameter,
                                         const ParameterListDefinition::Variable& definition) {
    auto& made = *parameter;
    if (parameter.use_count() > 1 || made.dirty() || made.internal() != definition.internal ||
        made.size() != definition.size || made.id() != definition.id || made.opc() != definition.opc ||
        made.persistent() != definition.persistent || made.tableCode() != definition.tableCode ||
        !made.nodeId().empty() || made.Commands() != definition.commands || made.Functions() != definition.functions)
        return false;
    // Each part is held by its owner and by the copy taken here.
    const auto variable = made.DtmVariable();
    // The parameter's own pointer and the local copy make 2, so a third owner means that the
    // variable is held elsewhere and must keep its identity.
    if (variable.use_count() > 2 || variable->name() != definition.name ||
        variable->descriptor() != definition.descriptor || variable->index() != 0)
        return false;
    // An empty status list is no difference as long as nobody else holds it; one with entries is
    // data that making the variable again would lose.
    if (const auto* status = variable->statusInformationIfMade();
        status && (status->Count() > 0 || variable->StatusInformation().use_count() > 2))
        return false;
    const auto value = variable->Value();
    if (!value || value.use_count() > 2 || value->readAccess() != definition.readAccess ||
        value->writeAccess() != definition.writeAccess)
        return false;
    const auto variant = value->XML_Variant();
    return variant && variant.use_count() == 2 && variant->dataType() == definition.dataType &&
           HoldsUnreadAsCreated(*variant);
}

// Makes the instance at the first call and keeps it, so later calls for the position give the same
// object. Valid only in the slot state and for a position of the definition. The reference ends
// when hold or settle replaces the slots.
const ParameterListManager::Parameter& ParameterListManager::made(size_t position) {
    auto& slot = m_made[position];
    if (!slot)
        slot = instanceOf(m_definition->variables()[position]);
    return slot;
}

// Fills the set from the slots in definition order. Instances made earlier go into it as they are,
// so a pointer someone got from a lookup still shows the list's own parameter.
void ParameterListManager::hold() {
    if (m_variables)
        return;
    auto set = std::make_shared<CommandArgs::CXML_Parameters>();
    if (m_definition) {
        auto& parameters = *set->Parameter();
        const auto& defined = m_definition->variables();
        for (size_t position = 0; position < defined.size(); ++position)
            parameters.Add(made(position), defined[position].name);
    }
    // The slots are emptied after the set is complete. Should making an instance raise, the list
    // is still in the slot state with what was made so far.
    m_made = {};
    m_variables = std::move(set);
}

// Visits the variables in set order or, in the slot state, by position without making them. The
// visitor must not cause hold to run: that empties m_made, the loop condition fails at once, and
// the remaining variables are skipped.
void ParameterListManager::walk(const std::function<void(Entry&)>& visit) {
    if (m_variables) {
        for (const auto& parameter : *m_variables->Parameter()) {
            Entry entry(parameter);
            visit(entry);
        }
        return;
    }
    for (size_t position = 0; position < m_made.size(); ++position) {
        Entry entry(*this, position);
        visit(entry);
    }
}

const std::shared_ptr<ParameterListManager::AuditTrailEntryCollection>& ParameterListManager::AuditTrailEntries() {
    if (!m_auditTrailEntries)
        m_auditTrailEntries = std::make_shared<AuditTrailEntryCollection>();
    return m_auditTrailEntries;
}

std::shared_ptr<HARTVersion> ParameterListManager::GetInstanceofHARTVersion() {
    if (!m_hartVersion)
        m_hartVersion = std::make_shared<HARTVersion>();
    return m_hartVersion;
}

void ParameterListManager::ReadEachParameter(const std::function<void(CommandArgs::CXML_Parameter&)>& read) {
    walk([&](Entry& entry) {
        // An unmade variable is shown through a temporary that ends with this statement. A change
        // made to it is lost, and a reference to it must not be kept.
        if (!entry.isMade())
            read(*instanceOf(m_definition->variables()[entry.position()]));
        else if (const auto& parameter = entry.parameter())
            read(*parameter);
    });
}

void ParameterListManager::ReadEachEntry(const std::function<void(const Entry&)>& read) {
    walk([&](Entry& entry) { read(entry); });
}

std::vector<std::string> ParameterListManager::PersistentExternalNames() {
    std::vector<std::string> names;
    walk([&](Entry& entry) {
        if (isPersistentExternal(entry))
            names.push_back(entry.name());
    });
    return names;
}

// The parameter is looked at only when it is already made, so the test itself makes nothing.
bool ParameterListManager::isPersistentExternal(Entry& entry) {
    // A parameter without its variable has no name to give.
    if (entry.isMade() && (!entry.parameter() || !entry.parameter()->DtmVariable()))
        return false;
    return entry.persistent() && !entry.internal();
}

// For callers that may change what they get: in the slot state the parameter is made and kept. An
// unknown name gives null.
ParameterListManager::Parameter ParameterListManager::find(std::string_view name) {
    if (!m_variables) {
        const size_t position = m_definition ? m_definition->position(name) : ParameterListDefinition::npos;
        return position == ParameterListDefinition::npos ? nullptr : made(position);
    }
    const Parameter* parameter = m_variables->Parameter()->Find(name);
    return parameter ? *parameter : nullptr;
}

// For reading only. While the slot is empty, two calls give two different objects and a change to
// either is lost; keep turns such an object into the list's own.
ParameterListManager::Parameter ParameterListManager::peek(std::string_view name) {
    if (m_variables)
        return find(name);
    const size_t position = m_definition ? m_definition->position(name) : ParameterListDefinition::npos;
    if (position == ParameterListDefinition::npos)
        return nullptr;
    // A variable read but never handed out stays unmade: what is read is its definition's.
    const auto& slot = m_made[position];
    return slot ? slot : instanceOf(m_definition->variables()[position]);
}

// Stores an instance got from peek, so that changes to it count. If the slot was filled in the
// meantime, that instance wins and is returned, so the caller must go on with the result and not
// with its own pointer. The name must be one the definition knows, as its position is used
// untested.
ParameterListManager::Parameter ParameterListManager::keep(std::string_view name, const Parameter& read) {
    if (m_variables)
        return read;
    auto& slot = m_made[m_definition->position(name)];
    if (!slot)
        slot = read;
    return slot;
}

void ParameterListManager::addParameter(const Parameter& parameter) {
    // Slots exist only for variables of the definition, so an added one needs the complete set.
    hold();
    m_variables->Parameter()->Add(parameter, variableOf(parameter).name());
}

// --- Lookups by name ---

ParameterListManager::CommandsCollection ParameterListManager::CommandsForVariableName(std::string_view name) {
    started(kListPrefix, "CommandsForVariableName");
    const auto parameter = peek(name);
    // The collection found may be the one shared with the definition and other lists, so the
    // caller must not change it. An unknown name gives a new, empty one.
    auto commands = parameter ? parameter->Commands() : std::make_shared<CommandsCollection::element_type>();
    ended(kListPrefix, "CommandsForVariableName");
    return commands;
}

// Gives the first function id below 100, 0 when the variable has none, and -1 when the name is
// unknown. With the ids 101 and 12 in that order, 101 is passed over and 12 is returned.
int32_t ParameterListManager::GetCommandByVariableName(std::string_view name) {
    started(kListPrefix, "GetCommandByVariableName");
    const auto parameter = peek(name);
    if (!parameter) {
        ended(kListPrefix, "GetCommandByVariableName");
        return -1;
    }
    for (const auto& function : *parameter->Functions()) {
        if (required(function).functionId() < 100)
            return function->functionId();
    }
    ended(kListPrefix, "GetCommandByVariableName");
    return 0;
}

std::string ParameterListManager::GetIdByName(std::string_view name) {
    started(kListPrefix, "GetIdByName");
    const auto parameter = peek(name);
    std::string id = parameter ? parameter->id() : std::string();
    ended(kListPrefix, "GetIdByName");
    return id;
}

ParameterListManager::Parameter ParameterListManager::GetParameterByName(std::string_view name) {
    started(kListPrefix, "GetParameterByName");
    auto parameter = find(name);
    ended(kListPrefix, "GetParameterByName");
    return parameter;
}

fdt::Fdt_dataType ParameterListManager::GetTypeByName(std::string_view name) {
    const auto parameter = peek(name);
    return parameter ? GetVariableDataType(parameter->DtmVariable()) : fdt::fdt_dataType_Ndef;
}

// An unknown name reads as the number 0, which looks the same as a variable holding 0; a caller
// that must tell them apart has to ask for the variable.
com::Variant ParameterListManager::GetValueByName(std::string_view name) {
    const auto parameter = peek(name);
    return parameter ? GetVariableValueTrimmed(parameter->DtmVariable()) : com::Variant(int16_t{0});
}

ParameterListManager::Variable ParameterListManager::GetVariableByName(std::string_view name) {
    const auto parameter = find(name);
    return parameter ? parameter->DtmVariable() : nullptr;
}

// Unlike GetVariableByName this fills no slot, so the variable may be a temporary copy and is not
// for writing.
ParameterListManager::Variable ParameterListManager::ReadVariableByName(std::string_view name) {
    const auto parameter = peek(name);
    return parameter ? parameter->DtmVariable() : nullptr;
}

std::optional<ParameterListManager::Entry> ParameterListManager::ReadEntryByName(std::string_view name) {
    if (m_variables) {
        const Parameter* parameter = m_variables->Parameter()->Find(name);
        return parameter ? std::optional<Entry>(Entry(*parameter)) : std::nullopt;
    }
    const size_t position = m_definition ? m_definition->position(name) : ParameterListDefinition::npos;
    return position == ParameterListDefinition::npos ? std::nullopt : std::optional<Entry>(Entry(*this, position));
}

// --- Lists of variables, in the order of the variable set ---

// The join key is written to the device only: the lists that are saved, exported, handed to the
// frame or documented leave it out, whatever its definition says.
bool ParameterListManager::isJoinKey(const Entry& entry) { return entry.name() == "KEY_VAL"; }

bool ParameterListManager::isNonInternal(const Entry& entry) { return !entry.internal() && !isJoinKey(entry); }

std::shared_ptr<fdt::VariableList> ParameterListManager::collect(std::string name,
                                                                 const std::function<bool(const Entry&)>& keep,
                                                                 bool keyed) {
    // The list gets the variables themselves, not copies, so each one kept is made and a change
    // through the list reaches the data set. The filter sees the entry first, and variables it
    // turns down are not made for the list.
    auto list = std::make_shared<fdt::VariableList>();
    list->setName(std::move(name));
    auto& held = *list->DtmVariables();
    walk([&](Entry& entry) {
        if (!keep(entry))
            return;
        auto variable = entry.parameter()->DtmVariable();
        const std::string key = keyed ? required(variable).name() : std::string();
        held.Add(std::move(variable), key);
    });
    return list;
}

// Works on a new variable and leaves the list's own value alone, so the mark appears only in the
// list being built. Descriptor and access rights are carried over so that nothing but the value
// differs.
ParameterListManager::Variable ParameterListManager::markOfNoValue(const Variable& variable) {
    // The value's place in the document, holding the mark of no value of its type.
    auto mark = CreateUnreadVariable(variable->name(), GetVariableDataType(variable));
    mark->setDescriptor(variable->descriptor());
    if (const auto& value = variable->Value(); value && mark->Value()) {
        mark->Value()->setReadAccess(value->readAccess());
        mark->Value()->setWriteAccess(value->writeAccess());
    }
    return mark;
}

// Tells whether a value has no recorded origin and a role other than Own, in which case the lists
// show a mark in its place.
bool ParameterListManager::holdsNoValue(const Entry& entry) {
    // Until a stored data set's record is taken, no value has its origin yet.
    // A parameter without its variable has no name, so no role the list could look up.
    if (m_pendingRecord || entry.internal() || entry.name().empty() || m_origins.Exists(entry.name()))
        return false;
    return roleOf(entry) != VariableRole::Own;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::AllVariables() {
    return collect("Parameter", [](const Entry&) { return true; });
}

std::shared_ptr<fdt::VariableList> ParameterListManager::GetNonInternalParameter() {
    started(kListPrefix, "GetNonInternalParameter");
    std::shared_ptr<fdt::VariableList> list;
    if (const auto self = std::dynamic_pointer_cast<ParameterListManager>(weak_from_this().lock()); self && !m_variables) {
        // Most data sets are written or read only after many variables were made anyway; until
        // then the list costs nothing. Made later, it holds the set as it stands then.
        list = std::make_shared<fdt::VariableList>();
        list->setName("External");
        // The closure holds the manager weakly, so a list waiting to be filled does not keep it
        // alive. Once the manager is gone, the closure gives null.
        list->deferDtmVariables([weak = std::weak_ptr<ParameterListManager>(self)] {
            const auto owner = weak.lock();
            return owner ? owner->collect("External", isNonInternal, true)->DtmVariables() : nullptr;
        });
    } else {
        list = collect("External", isNonInternal, true);
    }
    ended(kListPrefix, "GetNonInternalParameter");
    return list;
}

ParameterListManager::Shapes ParameterListManager::NonInternalShapes() {
    Shapes shapes;
    // Set only in the slot state, where a null variable pointer stands for an unmade variable and
    // its position leads to the definition. The pointers are plain ones and are good only as long
    // as the variables live.
    shapes.definition = m_variables ? nullptr : m_definition;
    walk([&](Entry& entry) {
        if (!isNonInternal(entry))
            return;
        if (entry.isMade())
            shapes.variables.emplace_back(entry.parameter()->DtmVariable().get(), entry.position());
        else
            shapes.variables.emplace_back(nullptr, entry.position());
    });
    return shapes;
}

// Reads what GetNonInternalParameter would hand out, without filling slots. Made variables go in
// as the list's own objects, unmade ones as temporaries owned by the returned list, so the result
// is for reading only.
std::shared_ptr<fdt::VariableList> ParameterListManager::ReadNonInternalParameter() {
    auto list = std::make_shared<fdt::VariableList>();
    list->setName("External");
    auto& held = *list->DtmVariables();
    walk([&](Entry& entry) {
        if (!isNonInternal(entry))
            return;
        auto variable = entry.isMade() ? entry.parameter()->DtmVariable()
                                       : instanceOf(m_definition->variables()[entry.position()])->DtmVariable();
        // Unmade variables need no test, as they come from the definition unread. For a made one
        // without a value, a float of 4.0 is replaced by a new variable holding 0, while a float
        // of 0 already is the mark and goes in as it is.
        if (entry.isMade() && holdsNoValue(entry) && !HoldsHandedMark(variable))
            variable = markOfNoValue(variable);
        const std::string key = required(variable).name();
        held.Add(std::move(variable), key);
    });
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::ReadPersistentParameter() {
    auto list = std::make_shared<fdt::VariableList>();
    list->setName("Persistent");
    auto& held = *list->DtmVariables();
    walk([&](Entry& entry) {
        // The read-only mode always belongs to the data set, as GetPersistentParameter makes it.
        if ((!entry.persistent() && entry.name() != "HART_READ_ONLY_MODE") || isJoinKey(entry))
            return;
        auto variable = entry.isMade() ? entry.parameter()->DtmVariable()
                                       : instanceOf(m_definition->variables()[entry.position()])->DtmVariable();
        if (entry.isMade() && holdsNoValue(entry) && !HoldsHandedMark(variable))
            variable = markOfNoValue(variable);
        held.Add(std::move(variable));
    });
    list->DtmVariables()->Add(OriginRecordVariable());
    return list;
}

// Narrower than GetNonInternalParameter: the variable must be persistent too, and the entries
// carry no key.
std::shared_ptr<fdt::VariableList> ParameterListManager::GetExternalParameter() {
    started(kListPrefix, "GetExternalParameter");
    auto list = collect("External", [](const Entry& e) { return e.persistent() && isNonInternal(e); });
    ended(kListPrefix, "GetExternalParameter");
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::GetPersistentParameter() {
    started(kManagerPrefix, "GetPersistentParameter");
    // The read-only mode always belongs to the data set, with both access rights. Looked up, not
    // searched for: every save comes here.
    constexpr std::string_view kReadOnlyMode = "HART_READ_ONLY_MODE";
    // The lookup ignores case, so the name is compared once more to accept the exact spelling
    // only.
    if (auto entry = ReadEntryByName(kReadOnlyMode); entry && entry->name() == kReadOnlyMode) {
        const auto& parameter = entry->parameter();
        auto& variable = variableOf(parameter);
        // Has to happen before the walk below, which selects by this flag and would otherwise
        // leave the variable out.
        parameter->persistent(true);
        auto& value = required(variable.Value());
        value.setReadAccess(true);
        value.setWriteAccess(true);
    }
    auto list = std::make_shared<fdt::VariableList>();
    list->setName("Persistent");
    auto& held = *list->DtmVariables();
    walk([&](Entry& entry) {
        if (!entry.persistent() || isJoinKey(entry))
            return;
        // Makes each persistent variable and keeps it, where ReadPersistentParameter uses
        // temporaries. Marks go in as separate variables, so the set keeps its values.
        const auto& variable = entry.parameter()->DtmVariable();
        held.Add(holdsNoValue(entry) && !HoldsHandedMark(variable) ? markOfNoValue(variable) : variable);
    });
    list->DtmVariables()->Add(OriginRecordVariable());
    ended(kManagerPrefix, "GetPersistentParameter");
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::VariablesForFunction(int32_t id) {
    started(kListPrefix, "VariablesForFunction");
    // The filter reads the functions from the entry, so only variables the function uses are made.
    // An id no variable names gives an empty list.
    auto list = collect(FunctionListName(id), [id](const Entry& e) { return usedByFunction(e.functions(), id); });
    ended(kListPrefix, "VariablesForFunction");
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::VariablesForCommand(int16_t command,
                                                                            std::string_view extension) {
    started(kManagerPrefix, "VariablesForCommand");
    auto list = collect({}, [&](const Entry& e) { return transferredBy(e.commands(), command, extension); });
    ended(kManagerPrefix, "VariablesForCommand");
    return list;
}

std::shared_ptr<ParameterListManager::NameCollection> ParameterListManager::VariableNamesForCommand(
    int16_t command, std::string_view extension) {
    started(kManagerPrefix, "VariableNamesForCommand");
    auto names = std::make_shared<NameCollection>();
    // Only names are read, so no variable is made for the answer.
    walk([&](Entry& entry) {
        if (transferredBy(entry.commands(), command, extension))
            names->Add(entry.name());
    });
    ended(kManagerPrefix, "VariableNamesForCommand");
    return names;
}

ParameterListManager::CommandVariables ParameterListManager::VariablesByCommand() { return indexByCommand(nullptr); }

ParameterListManager::CommandVariables ParameterListManager::VariablesByCommand(const CommandKeys& wanted) {
    return indexByCommand(&wanted);
}

// Builds the lists of many commands in one walk instead of one walk per command. A null wanted
// takes every command. A command that carries no variable has no entry in the result, so callers
// must expect a missing key. A variable carried by two commands stands in both lists as the same
// object.
ParameterListManager::CommandVariables ParameterListManager::indexByCommand(const CommandKeys* wanted) {
    CommandVariables index;
    walk([&](Entry& entry) {
        const auto& commands = entry.commands();
        if (!commands || commands->Count() == 0)
            return;
        // Read from the entry first: a variable no wanted command carries stays unmade.
        Variable variable;
        // A command named twice by one parameter carries its variable once.
        std::vector<const fdt::VariableList*> joined;
        for (const auto& command : *commands) {
            if (!command)
                continue;
            std::string key = detail::commandKey(command->commandNumber(), command->commandExtension());
            if (wanted && !wanted->contains(key))
                continue;
            // The key is moved from here on, so the test against the wanted keys has to come
            // first. A key met for the first time gives a null list, which is filled next.
            auto& list = index[std::move(key)];
            if (!list)
                list = std::make_shared<fdt::VariableList>();
            if (std::find(joined.begin(), joined.end(), list.get()) != joined.end())
                continue;
            joined.push_back(list.get());
            // Fetched at the first wanted command and then reused, so the variable is made at most
            // once and only when a list takes it.
            if (!variable)
                variable = entry.parameter()->DtmVariable();
            list->DtmVariables()->Add(variable);
        }
    });
    return index;
}

// --- System tag and resource server ---

std::string ParameterListManager::SetSystemTag() {
    // Despite its name, the form without an argument changes nothing and returns the tag.
    TraceAlways("ParameterListManager --> SetSystemTag returing [" + m_systemTag + "] ");
    return m_systemTag;
}

void ParameterListManager::SetSystemTag(std::string systemTag) {
    TraceAlways("ParameterListManager --> SetSystemTag to [" + systemTag + "] ");
    m_systemTag = std::move(systemTag);
}

std::shared_ptr<plinth::ResourceServer> ParameterListManager::SetResourceServer() {
    // This form reads too: it returns the server held, which may be null. The trace shows the
    // system tag to tell which list was asked.
    TraceAlways("ParameterListManager --> SetResourceServer returing [" + m_systemTag + "] ");
    return m_globalresourceserver;
}

void ParameterListManager::SetResourceServer(std::shared_ptr<plinth::ResourceServer> resourceServer) {
    TraceAlways("ParameterListManager --> SetResourceServer to [" + m_systemTag + "] ");
    m_globalresourceserver = std::move(resourceServer);
    // The parameter manager puts nothing when it is released; nothing has no language.
    if (!m_globalresourceserver)
        return;
    TraceAlways("ParameterListManager --> SetResourceServer --> m_globalresourceserver.LanguageId: " +
                std::to_string(m_globalresourceserver->LanguageId()) + " For [" + m_systemTag + "] ");
}

} // namespace PandevDtm
