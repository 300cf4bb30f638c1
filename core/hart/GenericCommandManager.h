#pragma once
// The HART command definitions of the device type the DTM serves: the device type's definition
// file (kind "cmd") or the default definitions, a table of every usable command keyed by
// "<number>-<extension>", the parameter definitions that go with them, and the DTM variables the
// offline list builds from both. It follows the device identity in the offline list, deciding
// whether the DTM may take a new identity, and chooses the commands that read or write a set of
// variables. The request packer, the response evaluation, the request queue, the command lists
// of the online actions and data access all look definitions up here.
//
// Ownership: the parameter manager owns one per DTM and releases it at its end. Until Release it
// holds the offline list (whose ParameterChanged it handles) and the kernel's resource server and
// user-message service; the DTM object and the function manager are reached weakly. The parsed
// files are shared with the other instances of the thread (CommandDefinitionFiles), so a
// definition from the table is read, never changed; a caller that changes one takes it with
// GetCommandToChange, which makes it this instance's own.

#include "CommandArgs/Fdt_commandType.h"
#include "core/device/ValueOrigin.h"
#include "fdt/DtmVariable.h"

#include "com/Collection.h"
#include "com/Error.h"
#include "com/Event.h"
#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace PandevCommand {
class CXML_CmdParameter;
class CXML_CmdResponseCode;
class CXML_FDT;
class CXML_HARTCommand;
class CXML_Request;
} // namespace PandevCommand

namespace ZEBPDParameterAccess {
class CXML_Access;
}

namespace fdt {
class VariablesDocument;
}

namespace plinth {
class ResourceServer;
class UserMessageService;
} // namespace plinth

namespace xml {
class SchemaCache;
}

namespace PandevDtm {

class FunctionManager;
class Main;
class ParameterListManager;
class ParameterManager;

class GenericCommandManager : public com::Object {
public:
    static constexpr const char* kProgId = "PandevDtm.GenericCommandManager";

    using Command = std::shared_ptr<PandevCommand::CXML_HARTCommand>;
    using CommandCollection = com::Collection<Command>;
    using CmdParameterCollection = com::Collection<std::shared_ptr<PandevCommand::CXML_CmdParameter>>;
    using ResponseCodeCollection = com::Collection<std::shared_ptr<PandevCommand::CXML_CmdResponseCode>>;

    // One command of a command list: its number and extension.
    struct CommandId {
        int16_t number = 0;
        std::string extension;
        friend bool operator==(const CommandId&, const CommandId&) = default;
    };
    using CommandList = std::vector<CommandId>;

    static constexpr std::string_view kDefaultFile = "_DefaultHARTCommands.xml";

    GenericCommandManager();
    ~GenericCommandManager() override;

    // --- _GenericCommandManager ---
    // True when the definitions come from the default file, also after a failed load.
    bool HasDefaultCommands() const { return m_bHasDefaultCommands; }
    // The document last loaded; an empty root before the first load.
    const std::shared_ptr<PandevCommand::CXML_FDT>& Commands() const { return m_commands; }
    // A put that changes the value chooses and loads the definitions again.
    // Two-byte codes, unsigned: a manufacturer code of 32768 and more is no negative number.
    void ManufacturerID(int32_t value);
    void DeviceTypeID(int32_t value);
    int32_t ManufacturerID() const { return m_manufacturerID; }
    int32_t DeviceTypeID() const { return m_deviceTypeID; }

    // --- for the other classes of the DTM library ---
    // Keeps the schema cache and the offline list (from now on its ParameterChanged arrives
    // here), takes the services from the DTM object's kernel and the project path from the
    // function manager, and loads the default definitions. False when any step fails.
    bool Initialize(std::shared_ptr<xml::SchemaCache> schemaCache,
                    std::shared_ptr<ParameterListManager> parameterListManager, const std::shared_ptr<Main>& dtm);
    // Drops the list (which ends the event delivery) and the services; always True.
    bool Release();
    // Takes a new identity, or refuses it: a refusal overwrites both arguments with the identity
    // kept, which is how callers detect it. A version text "5.1" makes 5 the major revision of the
    // file names; any other text makes 0. No error trap: errors reach the caller.
    void SetDeviceType(int32_t& manufacturerId, int32_t& deviceTypeId, std::string_view versionText);
    // Reads the current device type's file again, for the current language, even when its name
    // did not change.
    void ReloadCommandDefinitions();

    // The definition in the table; nothing when there is none. Shared: read it, never change it.
    Command GetCommand(int16_t number, std::string_view extension) const;
    // The same definition as this instance's own, for a caller that changes it: a definition
    // still shared with other instances is replaced in the table by a copy first (sharing its
    // request and response). Nothing when there is none.
    Command GetCommandToChange(int16_t number, std::string_view extension);
    // The response codes of the definition itself; a new empty collection when it is undefined.
    std::shared_ptr<ResponseCodeCollection> GetResponseCodesForCommand(int16_t number, std::string_view extension) const;
    // The variables the request carries, in request order: a new one-byte variable per constant
    // ("$n", without key), the data set's own variable per other name, keyed by name and sized
    // by its definition; "CMD_NUM" and "CMD_NUM_513" now hold the requested number.
    std::shared_ptr<fdt::DtmVariableList> GetRequestParametersForCommand(int16_t number, std::string_view extension);
    // The data type and size the definitions now give the parameter; nothing when they do not
    // describe it.
    std::optional<ValueShape> DefinedShape(std::string_view name) const;
    // "CMD_NUM" and "CMD_NUM_513": request fields that always hold the requested command number.
    static bool IsCommandNumberField(std::string_view name);
    // True until the default file has been loaded once; then True exactly for its commands
    // (extension compared with case).
    bool IsStandardCommand(int16_t number, std::string_view extension) const;

    // A small set of commands that together read (mode False) or write (mode True) the named
    // variables: first the only way to each variable, then greedily the command serving most of
    // those still open (ties: lower number, then first met); ascending by number. Variables
    // without a command of that kind are left out. With everyRevision the commands of later HART
    // revisions than the device's are chosen too. No error trap.
    CommandList HighestCommonCommands(const std::vector<std::string>& names, bool mode, bool everyRevision = false);
    // The write commands of the named variables: those of the device's revision, and for a
    // variable only a later revision writes, that revision's command, so that the rule of writes
    // names the value instead of a write that silently goes without it.
    CommandList WriteCommandsFor(const std::vector<std::string>& names);
    // The read commands to send before the write commands of a single-data-access write: those of
    // the variables the write commands carry that the request's access document does not.
    // Empty on any error.
    CommandList PreWriteCommandsFor(const CommandList& writeCommands,
                                    const std::shared_ptr<ZEBPDParameterAccess::CXML_Access>& accessDocument);
    // Sorts list[low..high] by command number with a quicksort; commands of equal number end in
    // no defined order. Indices outside the list sort nothing.
    static void SortCommandList(CommandList& list, int32_t low, int32_t high);

private:
    // One variable of HighestCommonCommands with the commands that may serve it.
    struct WorkEntry {
        std::string name;
        CommandList candidates;
    };
    using WorkList = std::vector<WorkEntry>;

    // A missing object raises 91, as a call on nothing would.
    template <class T>
    static T& required(const std::shared_ptr<T>& object) {
        if (!object)
            com::raise(com::err::ObjectNotSet, "GenericCommandManager");
        return *object;
    }
    // "GenericCommandManager --> <operation><step>", always written.
    static void traceStep(std::string_view operation, std::string_view step);
    // A put of ManufacturerID or DeviceTypeID: a changed value chooses and loads the definitions.
    void putIdentityPart(int32_t& stored, int32_t value, std::string_view property);
    void UpdateDeviceType(bool reset);
    void loadDefinitions(std::string& file, std::string& loaderError);
    std::string chooseFile();
    // Tells the user which definition files of the device type lie in the project unused, and why.
    void noticeUnusedFiles();
    // Another instance read the file this one took its definitions from anew: this one keeps
    // what it loaded, and the user is told that it is no longer the file's.
    void definitionsFileReread(const std::string& file, const std::string& state);
    void takeDefinitions(const std::shared_ptr<PandevCommand::CXML_FDT>& root);
    // The device's own values a write command's request carries ("PV, PV_CURR"); empty for a read
    // or a write of configuration alone.
    static std::string ownValuesWritten(PandevCommand::CXML_HARTCommand& command);
    // The parameters of the default definitions extended by the root's: made once for a pair of
    // trees and shared while instances use it. A file changed on disk is a new tree, so a set
    // never outlives the files it was made from.
    std::shared_ptr<CmdParameterCollection> parameterSet(const std::shared_ptr<PandevCommand::CXML_FDT>& root) const;
    std::shared_ptr<CmdParameterCollection> makeParameterSet(const std::shared_ptr<PandevCommand::CXML_FDT>& root) const;
    void addRequestParameters(PandevCommand::CXML_Request& request, int16_t number, fdt::DtmVariableList& variables);
    void ClearCommandList();
    void SetCommandsAsStandardCommands();
    void refuseOrTakeOver(int32_t& manufacturerId, int32_t& deviceTypeId);
    void m_objParameterListManager_ParameterChanged(const std::shared_ptr<fdt::VariablesDocument>& changed);
    void writeIdentityBack(int32_t manufacturer, int32_t deviceType, int32_t idCode);

    WorkList candidatesPerVariable(const std::vector<std::string>& names, bool mode, bool everyRevision);
    CommandList candidatesFor(const std::string& name, bool mode, std::optional<bool>& hart6OrLater);
    static void takeSingleWays(WorkList& work, CommandList& result);
    static void coverGreedily(WorkList& work, CommandList& result);

    std::shared_ptr<ParameterManager> parameterManager() const;
    std::string resourceText(long number) const;
    void showLoadMessage(const std::string& text) const;
    void showIdentityMessage(const std::string& text) const;
    std::string systemTag() const;

    std::string m_resourceBase;
    std::string m_xmlFolder;
    std::string m_projectPath;
    std::shared_ptr<PandevCommand::CXML_FDT> m_commands;
    std::shared_ptr<CommandCollection> m_commandTable = std::make_shared<CommandCollection>();
    // Copies made by GetCommandToChange that the table holds.
    std::unordered_set<const PandevCommand::CXML_HARTCommand*> m_ownCommands;
    int32_t m_manufacturerID = -1;
    int32_t m_deviceTypeID = -1;
    // The version text of the device type: its major version is part of the file names.
    std::string m_deviceTypeVersion;
    bool m_bHasDefaultCommands = false;
    // The keys of the default file's commands; unset until it has loaded once.
    std::optional<std::unordered_set<std::string>> m_standardCommands;
    // The default file's tree, whose parameters every device type file extends; holding the
    // tree keeps it shared with the other instances while this one serves a device type file.
    std::shared_ptr<PandevCommand::CXML_FDT> m_defaultDefinitions;
    // The parameters of the definitions taken last, shared with every instance that took the
    // same trees; never changed once made.
    std::shared_ptr<CmdParameterCollection> m_parameterSet;
    int16_t m_revisionSeen = 0;
    std::string m_lastLoadedFile;
    // The file this instance is reading now; empty between loads.
    std::string m_sLoadingFile;
    com::Connection m_reread;
    // The state of the loaded file this instance was last told it changed to; empty until then.
    std::string m_rereadStateTold;
    // Set while the handler writes an identity back: the events of its own writes are no
    // identity changes.
    bool m_writingIdentity = false;

    std::shared_ptr<xml::SchemaCache> m_schemaCache;
    std::shared_ptr<ParameterListManager> m_objParameterListManager;
    com::Connection m_parameterChanged;
    std::shared_ptr<plinth::ResourceServer> m_resourceServer;
    std::shared_ptr<plinth::UserMessageService> m_userMessageService;
    std::weak_ptr<FunctionManager> m_functionManager;
    std::weak_ptr<Main> m_dtm;
};

} // namespace PandevDtm
