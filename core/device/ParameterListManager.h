#pragma once
// The DTM variables of one data set: every parameter that the command definitions of the
// device type name, plus the DTM's internal variables. Lookups by name (without regard to
// case), by HART command and by DTM function; values stored with change detection, dirty flags
// and pending audit-trail records; ParameterChanged tells listeners what a call changed.
//
// The parameter manager owns two lists, "Offline" (the data set) and "Online" (values read for
// comparison). What the definitions say of each variable is shared by every list of the device
// type (ParameterListDefinition): a parameter's Commands and Functions are the definition's and
// are only read. A list owns its variable set (each instance's values, dirty marks and flags), its pending audit-trail records, the code-table
// server of the latest record and the HART version object; it keeps the schema cache and the
// resource server it was given.

#include "CommandArgs/CXML_Parameters.h"
#include "core/device/ChangedVariablesText.h"
#include "core/device/ParameterListDefinition.h"
#include "core/device/StorableValue.h"
#include "core/device/ValueOrigin.h"
#include "fdt/AuditTrailParameterChange.h"
#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesDocument.h"

#include "com/Collection.h"
#include "com/Error.h"
#include "com/Event.h"
#include "com/Object.h"
#include "com/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace PandevCommand {
class CXML_FDT;
class CXML_CmdParameter;
class CXML_HARTCommand;
class CXML_ParameterName;
} // namespace PandevCommand

namespace PandevTables {
class Server;
}

namespace plinth {
class ResourceServer;
}

namespace xml {
class SchemaCache;
}

namespace PandevDtm {

class HARTVersion;

class ParameterListManager : public com::Object {
public:
    static constexpr const char* kProgId = "PandevDtm.ParameterListManager";
    static constexpr const char* kClassId = "{5D1C2C1F-C4FB-49BE-9BAE-301E0214F35E}";
    static constexpr const char* kInterfaceId = "{42C35E3F-EA93-4977-A988-D09248B29A36}";
    static constexpr const char* kEventInterfaceId = "{5709E283-5880-4E2C-9865-AD062CE49139}";

    using Parameter = std::shared_ptr<CommandArgs::CXML_Parameter>;
    using Variable = std::shared_ptr<fdt::DtmVariable>;
    using CommandsCollection = CommandArgs::CXML_Parameter::CommandsCollection;
    using NameCollection = com::Collection<std::string>;
    using AuditTrailEntryCollection = com::Collection<std::shared_ptr<fdt::AuditTrailParameterChange>>;
    using CommandParameterCollection = com::Collection<std::shared_ptr<PandevCommand::CXML_CmdParameter>>;
    using FieldCollection = com::Collection<std::shared_ptr<PandevCommand::CXML_ParameterName>>;

    ParameterListManager();
    ~ParameterListManager() override;

    // --- _ParameterListManager ---
    // The variable set with every variable made; its Parameter collection is keyed by variable
    // name. While anyone holds what this answers, the list holds its variables as that collection
    // and its holders see them as they stand. When the last holder lets go, the variables still
    // as their definition makes them, and held by nobody else, are dropped again (made anew when
    // next asked for): a list taken whole keeps per instance only what its instance changed.
    // Hold the answer for as long as you use the collection (not only a reference into it).
    std::shared_ptr<CommandArgs::CXML_Parameters> variables();
    void variables(std::shared_ptr<CommandArgs::CXML_Parameters> value) {
        m_variables = std::move(value);
        m_made.clear();
        m_loose.clear();
        m_ownStructure = true;
    }
    // Every parameter in set order, for reading: one not made yet is read from a passing copy
    // of its definition and stays unmade.
    void ReadEachParameter(const std::function<void(CommandArgs::CXML_Parameter&)>& read);
    class Entry;
    // Every variable in set order as the list holds it (ParameterListManager_Entry.h), made or
    // still only defined: reading makes nothing, not even a passing copy.
    void ReadEachEntry(const std::function<void(const Entry&)>& read);
    // How many variables ReadEachEntry visits.
    size_t VariableCount() {
        return m_variables ? static_cast<size_t>(m_variables->Parameter()->Count()) : m_made.size();
    }
    // The names of the persistent variables that are not internal, in set order; makes none.
    std::vector<std::string> PersistentExternalNames();
    // One object for the life of the list, so every user sees the same revision.
    std::shared_ptr<HARTVersion> GetInstanceofHARTVersion();
    std::shared_ptr<fdt::VariableList> AllVariables();
    // The parameter's own Commands collection; a new empty one when the name is absent.
    CommandsCollection CommandsForVariableName(std::string_view name);
    // -1 when absent; else the first function id below 100 of the parameter, or 0.
    int32_t GetCommandByVariableName(std::string_view name);
    std::string GetIdByName(std::string_view name);
    Parameter GetParameterByName(std::string_view name);
    // Its variables are made when first asked for, as the set then stands.
    std::shared_ptr<fdt::VariableList> GetNonInternalParameter();
    // The variables GetNonInternalParameter gives, in order, without making them: each is the
    // variable when made, else nothing and its position in definition, where it is still as
    // that shared definition describes it.
    struct Shapes {
        std::shared_ptr<const ParameterListDefinition> definition;
        std::vector<std::pair<const fdt::DtmVariable*, size_t>> variables;
    };
    Shapes NonInternalShapes();
    // The variables GetNonInternalParameter gives, for one reading at once: a variable not made
    // yet is a passing copy of its definition and stays unmade, so a text written from the list
    // makes none. The copies do not follow later changes of the set. A value held as no value is
    // the mark of no value of its type: the list is what the data set hands the frame.
    std::shared_ptr<fdt::VariableList> ReadNonInternalParameter();
    // The variables GetPersistentParameter gives, read the same way: nothing is made, so telling
    // the stored data set changes no list the set derives from its made variables.
    std::shared_ptr<fdt::VariableList> ReadPersistentParameter();
    std::shared_ptr<fdt::VariableList> GetExternalParameter();
    // The persistent variables with the record of origins, as the data set is stored and
    // exported: a value held as no value is the mark of no value of its type.
    std::shared_ptr<fdt::VariableList> GetPersistentParameter();
    fdt::Fdt_dataType GetTypeByName(std::string_view name);
    // The value read trimmed; 0 when absent.
    com::Variant GetValueByName(std::string_view name);
    Variable GetVariableByName(std::string_view name);
    // The variable of that name for one reading at once: one not made yet is a passing copy of
    // its definition and stays unmade. Nothing when absent.
    Variable ReadVariableByName(std::string_view name);
    // One variable of the set as a walk sees it, made or still only defined.
    // The variable of that name as the list holds it, read without making it or a copy of it
    // (ParameterListManager_Entry.h); valid until the list changes. Nothing when absent.
    std::optional<Entry> ReadEntryByName(std::string_view name);
    // Why the value cannot enter the data set under its variable's definition, the variable named
    // first ("DAMP_VALUE: The value is not a number (NaN)."); empty when it can, or when the data
    // set holds it already. Every road that brings a value in is judged by it: its type (a whole
    // number for a whole-number field), its field's bytes and sign, NaN and infinities, its
    // character set and its length (StorableValueRefusal). A page asks it before it writes what
    // was typed, so the user hears the data set's own verdict.
    std::string Refusal(const Variable& variable);
    std::string Refusal(std::string_view name, const com::Variant& value, fdt::Fdt_dataType dataType);
    // A value a client hands a write as its field holds it, whatever data type it declares: one
    // of another type than the field's is converted when it converts exactly (ValueForField), or
    // refused, the variable named first; one of the field's own type is handed back as it is, for
    // the packing to judge as it judges every write. So is one the data set lacks: no command
    // writes it.
    FieldValue ValueForWrite(const Variable& given);
    // The values a stored data set brought that the judge refuses (a mark among them, which the
    // record makes a value; the mark "-/-", which is none), and the variables it gives twice with
    // two values, each named with why: they are kept without an origin, shown as no value and
    // never written. A value recorded as read is the device's: only what no device could have
    // sent (a fraction for a whole number, a number or text beyond its field) is refused, never
    // what it means here. An entered value no command of the device's revision writes is refused
    // here as well.
    std::vector<std::string> HoldRefusedAsNoValue(const fdt::DtmVariableList& stored);
    // The entered values no command of the device's revision writes, each named with why: they
    // are kept without an origin, shown as no value and never written. A download meets them so.
    std::vector<std::string> HoldUnwritableAsNoValue();
    // What a variable is to the data set, by its definitions: configuration, which a command of the
    // device writes; the device's own (identity, counters, the clock's last-set values, status,
    // process values), which only the device's answers fill; or the DTM's own (an internal
    // variable, or one no command carries). A document, an import or a copy gives configuration
    // and the DTM's own values only: the device's own are its sender's device's, not this one's.
    enum class VariableRole { Configuration, Device, Own };
    VariableRole RoleOf(std::string_view name);
    // The device's own values by their names, whatever a definitions file declares of them: its
    // identity, its counters, when its clock was last set, its process values and status. No
    // write carries them, and no document enters them.
    static bool IsDevicesOwn(std::string_view name);
    // The stored variables whose values the device gives again at every read: the device's own
    // (RoleOf), its running clock and its count of configuration changes, which a command may
    // set but which move on their own, and the DTM's marks its answers set (its identity read,
    // its loop current fixed). A data set that differs from its file only in these (and in the
    // record of their origins) holds no work of the user's.
    std::vector<std::string> DeviceGivenNames();
    // The values this DTM read from the device and that no one entered since it opened its data
    // set (a value entered and then written holds the device's answer, and is still the user's
    // work): the device gives them again at its next read, so a data set that differs from its
    // file only in these and in DeviceGivenNames holds nothing to keep. Another program's record
    // cannot tell its user's written values from its reads, so these say nothing of its file.
    std::vector<std::string> DeviceReadNames();
    // The values a user gave in this run that the data set still holds as given (written to the
    // device or not), the DTM's own values a user gave (a comment) among them: the work of the run.
    // Never the data set's own defaults, the DTM's marks, or what the device gave; a read that
    // replaces an entered value takes it out.
    std::vector<std::string> WorkNames();
    // A value a client gave to be written to the device: the data set takes it from the device's
    // answer, as read, and it is work of this session all the same.
    void NoteEntered(std::string_view name);
    // Why the device cannot hold a value of the variable ("LONG_TAG: No command of the device's
    // revision (HART 5) writes it."): every command that writes it is one the revision of the
    // device lacks. Empty when one writes it, when none at all does (a value only read), or while
    // the device never told its revision.
    std::string RevisionRefusal(std::string_view name);
    // The judge's first refusal of a document's values; empty when all can enter. A value its
    // sender's record gives another size is judged against that size: it is one of the sender's
    // definitions, converted or kept aside as it enters.
    // A value the device cannot hold (RevisionRefusal), and one its sender's record gives as read
    // that its field carries but that means nothing here (MeaningRefusal), refuse nothing: they
    // are set aside, and the rest of the document is taken.
    // How a document's values are read: by its sender's record of origins, or as changes its sender
    // made, each entered whatever its value (a document read against the version it was made from).
    enum class Reading { ByRecord, AsChanges };
    std::string DocumentRefusal(const fdt::DtmVariableList& variables, Reading reading = Reading::ByRecord);
    // Counts every change of a value or an origin: a document of the data set made at one count
    // is stale at any other.
    uint64_t Changes() const { return m_changes; }
    // Stores one value as a change of the data set; statusInformation is accepted, not kept. A
    // value stored as entered (outside an OriginScope of another origin) is judged first: one the
    // judge refuses is not stored, and its refusal is the answer. Empty when the value is held.
    // Values the device answered, and the DTM's own placeholders, are stored as they come.
    std::string SetValueByName(std::string_view name, const com::Variant& val, fdt::Fdt_dataType dataType,
                               const std::shared_ptr<fdt::EnumeratorEntryList>& statusInformation = nullptr);
    void ResetDirtyFlags();
    std::shared_ptr<fdt::VariableList> VariablesForFunction(int32_t id);
    // The variables a command transfers; the extension compares exactly, case included.
    std::shared_ptr<fdt::VariableList> VariablesForCommand(int16_t command, std::string_view extension);
    std::shared_ptr<NameCollection> VariableNamesForCommand(int16_t command, std::string_view extension);
    // What VariablesForCommand answers for every command the set names, keyed by the command's
    // number and extension ("3-0"): one pass over the set for a whole queue of requests.
    using CommandVariables = std::unordered_map<std::string, std::shared_ptr<fdt::VariableList>>;
    CommandVariables VariablesByCommand();
    // The same for the wanted commands alone (keyed as above); makes only the variables they carry.
    using CommandKeys = std::unordered_set<std::string>;
    CommandVariables VariablesByCommand(const CommandKeys& wanted);
    std::string SetSystemTag();
    void SetSystemTag(std::string systemTag);
    std::shared_ptr<plinth::ResourceServer> SetResourceServer();
    void SetResourceServer(std::shared_ptr<plinth::ResourceServer> resourceServer);

    // --- __ParameterListManager ---
    // The variables document text (node id "CHANGED") and its object; raised at most once per
    // SetValueByName or SetParameterList, after all its values are stored. The text is rendered
    // when a listener first takes it.
    com::Event<const ChangedVariablesText&, const std::shared_ptr<fdt::VariablesDocument>&> ParameterChanged;
    // Declared for listeners; never raised.
    com::Event<> ParameterRemoved;

    // --- for the other classes of the DTM library ---
    void ListName(std::string listName) { m_listName = std::move(listName); }
    // A data set's list keeps records of its changes for the audit trail; a list of values read
    // beside it (the device's, for a compare) changes no data set and keeps none.
    void AuditsChanges(bool audits) { m_auditsChanges = audits; }
    bool AuditsChanges() const { return m_auditsChanges; }
    // Pending parameter-change records keyed by variable name, created empty on first access.
    const std::shared_ptr<AuditTrailEntryCollection>& AuditTrailEntries();
    void AuditTrailEntries(std::shared_ptr<AuditTrailEntryCollection> entries) { m_auditTrailEntries = std::move(entries); }
    // Creates the internal variables; runs once, right after creation.
    void Initialize(std::shared_ptr<xml::SchemaCache> schemaCache);
    // Adds a variable per command parameter that a request or response names; variables
    // already held keep their values and data types.
    void SetCommandParameter(const std::shared_ptr<PandevCommand::CXML_FDT>& root,
                             const std::shared_ptr<CommandParameterCollection>& commandParameters);
    // Gives the list an unread copy of each variable of source that is not internal and whose
    // name it does not hold (its flags, table, size and data type; no commands, no functions),
    // for values read from the device beside the data set. While both lists follow their
    // definitions, the copies are places of a definition shared by every list of the device type:
    // a copy is made only when a value comes, or when the source's variable is no longer as its
    // definition says.
    void TakeUnreadCopies(ParameterListManager& source);
    // The variables the set holds now, to go back to when definitions taken on trial are dropped
    // again (an import that is refused): the variables the trial added leave the set, and those
    // held before take their definition's attributes again. Values and origins are not kept:
    // a trial stores none.
    struct Structure {
        std::shared_ptr<const ParameterListDefinition> definition;
        std::unordered_set<std::string> names;
    };
    Structure KeepStructure();
    void RestoreStructure(const Structure& kept);
    // Stores each variable's value in order; withDirtyFlag says whether they change the data set.
    // Values stored as entered are judged as SetValueByName judges them; the answer holds the
    // refusal of each value that was not stored.
    std::vector<std::string> SetParameterList(const fdt::DtmVariableList& variables, bool withDirtyFlag);

    // --- where the values came from ---
    // While one lives, the values stored take that origin; outside any, a value stored was
    // entered. Nothing keeps the origins as they are (a stored data set, whose record follows).
    class OriginScope {
    public:
        OriginScope(ParameterListManager& list, std::optional<ValueOrigin::Kind> kind)
            : m_list(list), m_before(list.m_storing) {
            list.m_storing = kind;
        }
        ~OriginScope() { m_list.m_storing = m_before; }
        OriginScope(const OriginScope&) = delete;
        OriginScope& operator=(const OriginScope&) = delete;

    private:
        ParameterListManager& m_list;
        std::optional<ValueOrigin::Kind> m_before;
    };
    // The variable of the persistent documents that carries the origins through save, load,
    // export and import; the list itself holds no variable of that name.
    static constexpr std::string_view kOriginsVariable = "ZEB_VALUE_ORIGINS";
    // A document handed out carries, as the last entry of its record, the version of the data set
    // it was made from ("v|<version>;"): a frame that edits values keeps it, and an older reader
    // drops it as an entry it cannot read. The record with that entry, and the version a record
    // carries (empty when none).
    static std::string RecordWithVersion(std::string record, std::string_view version);
    static std::string VersionOfRecord(std::string_view record);
    // The origin of the variable's value; None for a value neither read nor entered.
    ValueOrigin OriginOf(std::string_view name) const;
    // Keeps the bytes the device sent a text read in with its origin, for the text to go back in;
    // a value not held as read keeps none.
    void KeepDeviceBytes(std::string_view name, const std::vector<uint8_t>& bytes);
    // A reading of the device that speaks for every value its commands carry (an upload, the
    // compare's read): while it runs each value read is noted, and its end makes every value the
    // commands (number and extension) carry that it did not read no value (a field another
    // revision's answer lacks, a command the device's revision lacks). Answers those names.
    void StartReading();
    std::vector<std::string> EndReading(const std::vector<std::pair<int16_t, std::string>>& commands);
    // The values recorded as read that the device's revision holds none of (every command that
    // carries them is one the revision lacks: a long tag, a country code on a HART 5 device) are
    // no value from now on; their names are given. Nothing while the device never told its
    // revision.
    std::vector<std::string> ForgetWhatRevisionLacks();
    // Forgets every origin: values read beside the data set (the compare's) are read anew.
    void ForgetOrigins();
    // The entries of a record that were dropped: the first few with why, and how many in all.
    struct RecordDrops {
        static constexpr size_t kNamed = 10;
        std::vector<std::string> named;
        size_t count = 0;
        // The record does not begin as a record does: only its entries that hold up were kept.
        bool damaged = false;
        void note(std::string_view entry, std::string_view why);
        // "entry (why); ...; and N more"; empty when none was dropped.
        std::string text() const;
    };
    // Takes the origins that the stored data set's record holds, each entry checked against the
    // data set (below); an entry that fails is dropped, and the value it named is taken as one of
    // a data set without a record. A data set stored before values had origins holds no value
    // where it holds the mark of no value; its other values were read when it says its device
    // was uploaded, and entered when it says it never was. Answers the entries dropped.
    RecordDrops TakeStoredOrigins();
    // The record of the origins as it stands, in the one variable that carries it in documents.
    std::shared_ptr<fdt::DtmVariable> OriginRecordVariable();
    // What became of a document's values as they entered the data set.
    struct DocumentIntake {
        // Values of a document without a record (or whose entry was dropped) left out as the
        // mark of no value of their type.
        std::vector<std::string> notTaken;
        // Entries of the record dropped.
        RecordDrops droppedEntries;
        // Names of which the document holds more than one variable: none of those after the
        // first was taken.
        std::vector<std::string> repeated;
        // The document's identity where it names another device than the one this data set read
        // ("MFR_ID 99, MFR_DEVICE_TYP 5"), and this data set's; empty when not. otherType: of
        // another device type or revision, not only another device of this type.
        std::string otherIdentity;
        std::string ownIdentity;
        bool otherType = false;
        // The device type the document gave a data set that knew none yet ("MFR_ID 99,
        // MFR_DEVICE_TYP 5"); empty when it gave none.
        std::string typeTaken;
        // The judge's refusal of the first value that could not enter ("NAME: why"): nothing of
        // the document was taken.
        std::string refused;
        // Values set aside while the rest was taken ("NAME: why"): the device cannot hold them,
        // or their sender read them and they mean nothing here.
        std::vector<std::string> setAside;
        // Values the sender's record gives no origin that differ from a value read or entered
        // here: the sender held none there, and they replace none held.
        std::vector<std::string> notTakenOverHeld;
    };
    // Stores the values a sender's document hands this data set, each with the origin it has
    // here, decided before it is stored. Only a value that changes what the data set holds is
    // taken: one it holds already keeps its origin. The identity read from the device (its
    // manufacturer, device type, device id, revisions, counters, the clock's read-only values)
    // is never replaced. The mark of no value of a type never replaces a value read or entered,
    // whatever the record says; it is named in notTaken. With the sender's record: a value it
    // gives no origin enters nothing when it is the mark of no value (the sender's placeholder),
    // and is entered where this data set holds none, and otherwise named in notTakenOverHeld (the
    // sender had no value there, so it replaces none read or entered here); one
    // it gives as read or entered is entered here (the device's clock keeps the record's kind:
    // only a clock entered is ever written back). Without a record (or for an entry dropped): a
    // mark of no value is not taken and named, any other value is entered.
    // Read AsChanges, every value that changes what the data set holds is entered (the clock's
    // too), whatever it looks like; identity and the device's own values still stay.
    DocumentIntake TakeDocument(const fdt::DtmVariableList& variables, bool withDirtyFlag,
                                Reading reading = Reading::ByRecord);
    // Whether a document's value is the one the data set holds: the same value, or a number or
    // time written as the held one is written (a document keeps no NaN payload, no fraction of
    // a millisecond). Such a value changes nothing and is judged by nothing.
    bool HoldsAlready(const Variable& variable);
    // A value read or entered whose origin has another data type or size than the definitions
    // now give it.
    struct OtherShape {
        std::string name;
        ValueShape stored;
        ValueShape now;
    };
    // Those values, in the order their origins were noted; shapeOf gives what the definitions now
    // say of a name, nothing for one they do not describe (which is passed over).
    std::vector<OtherShape>
    ValuesOfOtherShape(const std::function<std::optional<ValueShape>(std::string_view)>& shapeOf);
    // Stores the value as one of the shape, which its origin takes; the origin's kind stays, and
    // the change does not make the data set dirty.
    void TakeShape(std::string_view name, const com::Variant& value, const ValueShape& shape);
    bool ParametersAreDirty();
    bool IsHART6OrLater();
    static bool IsHART6Command(int16_t number);

private:
    // The arguments of XVariable, the one constructor of a variable's parameter object.
    struct VariableDefinition {
        std::string name{};
        std::string id{};
        fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
        std::vector<int16_t> functionIds{};
        std::vector<int16_t> commandNumbers{};
        std::vector<std::string> commandExtensions{}; // by position of commandNumbers
        bool opc = false;
        bool persistent = false;
        int32_t commandType = 0;
        bool internal = false;
        bool readAccess = false;
        bool writeAccess = false;
        int16_t tableCode = 0;
        std::string descriptor{};
        int16_t size = 0;
    };

    static constexpr std::string_view kListPrefix = "ParameterListmanager";
    static constexpr std::string_view kManagerPrefix = "ParameterListManager";
    // "<prefix> --> <operation> started" and "... ended", always written.
    static void traceStep(std::string_view prefix, std::string_view operation, std::string_view step);
    static void started(std::string_view prefix, std::string_view operation) { traceStep(prefix, operation, " started"); }
    static void ended(std::string_view prefix, std::string_view operation) { traceStep(prefix, operation, " ended"); }

    // A missing object raises 91, as a call on nothing would.
    template <class T>
    static T& required(const std::shared_ptr<T>& object) {
        if (!object)
            com::raise(com::err::ObjectNotSet, std::string(kManagerPrefix));
        return *object;
    }
    static fdt::DtmVariable& variableOf(const Parameter& parameter) { return required(required(parameter).DtmVariable()); }

    using Keep = bool (*)(const Entry&);
    // Every variable of the set in order; making none that visit does not ask for.
    void walk(const std::function<void(Entry&)>& visit);
    // The variable's objects at that position of the definition, made on first call.
    const Parameter& made(size_t position);
    // Makes every variable and holds them in m_variables from then on.
    void hold();
    // What variables() hands out: the set, held for its holders; the last to let go settles the list.
    struct Handout;
    // Goes back to making variables when asked for, when the set is no longer handed out and
    // follows its definition: keeps only the variables that differ from their definition or are
    // held elsewhere.
    void settle();
    // Whether the parameter holds just what instanceOf makes of the definition, and nobody but
    // the set holds it or its parts.
    static bool madeAsDefined(const Parameter& parameter, const ParameterListDefinition::Variable& definition);

    // VariablesByCommand, for every command when wanted is nothing.
    CommandVariables indexByCommand(const CommandKeys* wanted);
    Parameter find(std::string_view name);
    // For reading only: a variable not made yet is read from a passing copy, left unmade.
    Parameter peek(std::string_view name);
    // What peek gave for that name, kept: a passing copy becomes the made variable.
    Parameter keep(std::string_view name, const Parameter& read);
    void addParameter(const Parameter& parameter);
    static bool isJoinKey(const Entry& entry);
    static bool isNonInternal(const Entry& entry);
    // Whether PersistentExternalNames names the entry.
    static bool isPersistentExternal(Entry& entry);
    static VariableRole roleOf(const Entry& entry);
    // A value of the device or of its configuration that the data set holds as no value: its
    // documents carry a mark of no value in its place (its own placeholder, else markOfNoValue),
    // never another value, so that no receiver, this DTM included, takes it for a value.
    bool holdsNoValue(const Entry& entry);
    static Variable markOfNoValue(const Variable& variable);
    // A new FDT variable list of the variables that pass keep, in set order.
    std::shared_ptr<fdt::VariableList> collect(std::string name, const std::function<bool(const Entry&)>& keep,
                                               bool keyed = false);

    void startChangedList();
    // The judge's verdict on a value stored now as entered; empty for any other origin.
    std::string enteredRefusal(std::string_view name, const com::Variant& value, fdt::Fdt_dataType dataType);
    // The one store of a value, unjudged: reachable only through the roads above, which judge
    // what they hand it (SetValueByName, SetParameterList, TakeDocument's DocumentRefusal).
    void SetValueByNameWithDirtyFlag(std::string_view name, const std::string& descriptor, fdt::Fdt_dataType dataType,
                                     const com::Variant& value, bool withDirtyFlag);
    // Whether the variable holds the value already (equal under the data type; never a byte array).
    static bool holdsValue(CommandArgs::CXML_Parameter& parameter, fdt::Fdt_dataType dataType,
                           const com::Variant& value);
    // Stores a value the variable does not hold yet.
    void storeValue(const Parameter& parameter, std::string_view name, fdt::Fdt_dataType dataType,
                    const com::Variant& value, bool withDirtyFlag);
    void markChanged(CommandArgs::CXML_Parameter& parameter, const Variable& variable, bool withDirtyFlag);
    void InformClients();

    Parameter XVariable(const VariableDefinition& definition);
    // Whether the set holds exactly the variables of its definition, so the next definitions
    // can be taken from the shared one.
    bool followsDefinition();
    // Whether the set holds the variables of its definition and, beyond them, only loose ones.
    bool followsDefinitionWithLoose();
    // A value under a name the set does not hold: the set keeps following its definition while
    // the variable waits, loose, for a definition that names it, or leaves it for good.
    void noteNewName(std::string_view name);
    // Whether the definition names every loose variable, so the set can follow it again.
    bool definesLoose(const ParameterListDefinition& definition) const;
    // Takes the variables a shared definition adds or changes; values already held stay, and a
    // loose variable it names becomes that variable of the definition with its value.
    void adopt(std::shared_ptr<const ParameterListDefinition> definition);
    // Puts the held variables at their positions in the definition, to be made no further.
    void spread(const ParameterListDefinition& definition);
    // The definition's attributes taken by a variable held before it, value and data type kept.
    void takeAttributes(CommandArgs::CXML_Parameter& parameter, const ParameterListDefinition::Variable& source);
    Parameter instanceOf(const ParameterListDefinition::Variable& definition);
    // TakeUnreadCopies through the shared definition; false when either list cannot follow it.
    bool takeSharedCopies(ParameterListManager& source);
    static Parameter unreadCopy(CommandArgs::CXML_Parameter& source);
    // Whether the shared place makes what unreadCopy would make of source.
    static bool copiedAlike(CommandArgs::CXML_Parameter& source, const ParameterListDefinition::Variable& place);
    // The parameter's own commands, copied first when they are the shared definition's.
    CommandsCollection ownCommands(const Parameter& parameter);
    void addCommandParameters(const std::shared_ptr<PandevCommand::CXML_HARTCommand>& command,
                              const FieldCollection& fields, CommandParameterCollection& commandParameters,
                              bool fromRequest);
    void MergeParameterAttributes(const Parameter& parameter, PandevCommand::CXML_CmdParameter& commandParameter,
                                  bool fromRequest);
    void AddCommandNumberToParameterIfNecessary(const Parameter& parameter,
                                                PandevCommand::CXML_HARTCommand& command);

    // Changes of the persistent device parameters, and of the tag, are kept for the audit trail.
    static bool isAudited(CommandArgs::CXML_Parameter& parameter, std::string_view name);
    // Builds the variable's pending record, or puts the new value into the one pending; once the
    // value is stored, a coded value's text is its table text.
    // heldNone: the data set held no value before (its old value is "-/-").
    void auditChange(const Parameter& parameter, std::string_view name, const com::Variant& value, bool stored,
                     bool heldNone = false);
    std::shared_ptr<fdt::AuditTrailParameterChange> AuditTrailVariableFrom_1851(const Parameter& parameter,
                                                                                const com::Variant& newValue);
    void readyTableServer();
    std::string tableText(int16_t tableCode, const com::Variant& value);

    std::string m_listName;
    std::string m_systemTag;
    // While the set follows its definition, a variable's objects are made when someone first
    // asks for that variable: m_made runs parallel to the definition's variables, nothing where
    // none was asked for. Once the whole collection is taken, or the set leaves its definition,
    // every variable is made and m_variables holds them instead.
    std::shared_ptr<CommandArgs::CXML_Parameters> m_variables;
    std::vector<Parameter> m_made;
    // The shared definition the set was built from; m_ownStructure once the set holds more or
    // other variables than that (a value under a new name, a set put from outside).
    std::shared_ptr<const ParameterListDefinition> m_definition;
    bool m_ownStructure = false;
    // Names of variables held beyond the definition whose values came before any definition
    // named them (a new data set's defaults written before its device type is known).
    std::vector<std::string> m_loose;
    // While the whole collection is handed out, its holders see the variables it holds: the set
    // stays held as that collection.
    bool m_collectionTaken = false;
    std::weak_ptr<Handout> m_handout;
    std::shared_ptr<fdt::DtmVariableList> m_changed = std::make_shared<fdt::DtmVariableList>();
    std::shared_ptr<AuditTrailEntryCollection> m_auditTrailEntries;
    bool m_auditsChanges = true;
    std::shared_ptr<plinth::ResourceServer> m_globalresourceserver;
    std::shared_ptr<PandevTables::Server> m_tableServer;
    // The languages the table server was made for; none when it was not made whole.
    struct TableLanguages {
        bool server = false;
        long language = 0;
        long defaultLanguage = 0;
        bool operator==(const TableLanguages&) const = default;
    };
    std::optional<TableLanguages> m_tableLanguages;
    std::shared_ptr<HARTVersion> m_hartVersion;
    std::shared_ptr<xml::SchemaCache> m_schemaCache;
    // The origin of each value read or entered, keyed by variable name; a name absent holds
    // neither. m_storing is the origin values stored now take, nothing to keep theirs.
    com::Collection<ValueOrigin> m_origins;
    std::optional<ValueOrigin::Kind> m_storing = ValueOrigin::Entered;
    // The names a value was entered for since the data set opened (folded): work of this session,
    // whatever origin the answer to its write gives them, until a read replaces the value.
    std::unordered_set<std::string> m_enteredHere;
    // The names read since StartReading, while a reading runs, as the readings named them.
    std::optional<std::unordered_set<std::string>> m_readNow;
    // The record a stored data set brought, until TakeStoredOrigins takes it.
    std::optional<std::string> m_pendingRecord;
    // The names whose values the stored data set brought, until TakeStoredOrigins takes them: a
    // value it did not hold was never stored, whatever its record says.
    std::unordered_set<std::string> m_storedNames;
    // The one variable that carries the record in the persistent documents.
    std::shared_ptr<fdt::DtmVariable> m_recordVariable;
    // The record of m_origins as text, made again only after they changed; the text the record
    // variable holds.
    std::optional<std::string> m_record;
    std::string m_recordInVariable;
    void noteOrigin(std::string_view name, fdt::Fdt_dataType dataType);
    // A value of the name is about to be replaced by one of the origin stored now: a read replacing
    // an entered value ends that entry's work; a value a user gives the DTM (a comment) is work.
    void noteReplacement(std::string_view name, bool internal);
    // Keeps the origin (read or entered) of the value stored under name; answers whether the
    // value had one before.
    bool keepOrigin(std::string_view name, const ValueOrigin& origin);
    // The record must be written again, and every document of the data set is stale.
    void originsChanged() {
        m_record.reset();
        ++m_changes;
    }
    uint64_t m_changes = 0;
    // The judge's verdict on a value the data set does not hold yet.
    // The verdict against a field of that size, else of the variable's own size.
    std::string judged(const Variable& variable, std::optional<int32_t> size = std::nullopt, bool markIsValue = false);
    // DocumentRefusal, giving the values set aside by name with why.
    // What a document's record of origins says of its values, checked as the data set takes it.
    struct SenderRecord {
        std::unordered_map<std::string_view, Variable> given;
        bool present = false;
        std::unordered_map<std::string, ValueOrigin> recorded;
        // Names whose entries were dropped: their values are taken as from a document without a record.
        std::unordered_set<std::string> unrecorded;
        RecordDrops dropped;
        // Whether the record speaks for the name's value (of a damaged record, only its good entries do).
        bool speaksFor(const std::string& name) const {
            return present && !unrecorded.contains(name) && (!dropped.damaged || recorded.contains(name));
        }
        // The record speaks for the name and gives it no origin: its sender held no value there.
        bool givesNoValue(const std::string& name) const { return speaksFor(name) && !recorded.contains(name); }
    };
    SenderRecord senderRecord(const fdt::DtmVariableList& variables);
    // Whether a document's value enters nothing, unjudged and unnamed: its sender held no value
    // there and handed out the mark in its place, or it is a value of the device's own, which only
    // this device's answers give.
    bool entersNothing(const SenderRecord& sender, const Variable& variable);
    // Whether a document's value is the mark this data set hands out for the name when it holds
    // no value there: "-/-", no date, and for a number the placeholder it holds in its place (a
    // coded byte's -1 is its mark, 0 then is a value); where it holds a value, a number's mark is
    // that of its type. Never a blank text.
    bool isOwnMark(const Variable& variable);
    std::string judgeDocument(const fdt::DtmVariableList& variables, Reading reading,
                              std::unordered_map<std::string, std::string>& setAside);
    // Why a value recorded as read is none any device could have sent: a fraction for a whole
    // number, a number or text beyond its field. Empty when a device could have sent it.
    std::string deviceFieldRefusal(const Variable& variable, const ValueOrigin& origin);
    // Removes the origin of each entered value the verdict refuses; answers the refusals.
    std::vector<std::string> holdAsNoValue(const std::function<std::string(const Variable&, const ValueOrigin&)>& verdict);

    const std::string& originRecord();
    // The entries of a record that hold up against the data set, keyed by name; dropped gets
    // the others, each with why.
    // Names of the data set whose entries were dropped go to unrecorded.
    // valueOf gives the value an entry describes, checked against the entry's size.
    std::vector<std::pair<std::string, ValueOrigin>>
    checkedRecord(std::string_view record, RecordDrops& dropped, std::unordered_set<std::string>& unrecorded,
                  const std::function<Variable(std::string_view)>& valueOf);
    // Stores one value of a document as taking that origin, or keeping its own (nothing).
    void storeWithOrigin(const Variable& variable, std::optional<ValueOrigin::Kind> origin, bool withDirtyFlag);
    // Whether the data set holds the variable's value already, as the data set compares values.
    bool holdsAlready(const Variable& variable);
    // Notes in the intake where the given variables name another device type or revision than
    // the one this data set read.
    void noteOtherDevice(const std::unordered_map<std::string_view, Variable>& given, DocumentIntake& intake);
};

} // namespace PandevDtm
