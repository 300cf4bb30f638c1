#pragma once
// What every variable list of one device type shares: per variable its name, identity, data
// type, descriptor, access, flags, table, and the functions and commands that carry it. Built
// once per chain of definition files and held read-only by every list built from that chain; a
// list keeps per instance only what an instance changes (values, dirty marks, audit records).
//
// A definition holds the definition tree it was built from and the command parameters it read, so
// the lookup of a cached definition compares objects that are alive, and the definition it
// extends, so that a list that walks the same files later finds the same definitions. A reload of
// one device type's definitions (the same manufacturer and device type in both trees) replaces the
// definition it extends: it holds that one only weakly, and what that one held, so that a list
// whose definitions are reloaded again and again keeps one definition and one tree. The cache of
// each thread holds definitions weakly: the last list that lets go frees its definition.

#include "CommandArgs/CXML_Parameter.h"
#include "fdt/Fdt_dataType.h"

#include "com/Collection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PandevCommand {
class CXML_FDT;
class CXML_CmdParameter;
class CXML_HARTCommand;
class CXML_ParameterName;
} // namespace PandevCommand

namespace PandevDtm {

class ParameterListDefinition {
public:
    using CommandsCollection = CommandArgs::CXML_Parameter::CommandsCollection;
    using FunctionsCollection = CommandArgs::CXML_Parameter::FunctionsCollection;
    using CommandParameterCollection = com::Collection<std::shared_ptr<PandevCommand::CXML_CmdParameter>>;

    // One variable as its definitions describe it. The collections are the definition's own and
    // are read, never changed, by the lists that hold them.
    struct Variable {
        std::string name{};
        std::string id{};
        std::string descriptor{};
        fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
        bool opc = false;
        bool persistent = false;
        bool internal = false;
        bool readAccess = false;
        bool writeAccess = false;
        int16_t tableCode = 0;
        int16_t size = 0;
        CommandsCollection commands{};
        FunctionsCollection functions{};
    };

    // The DTM's internal variables alone, in the order they are created.
    static std::shared_ptr<const ParameterListDefinition> Internal();
    // The variables of previous with those that the commands of root name through
    // commandParameters: a variable already defined keeps its data type and takes the newer
    // attributes and the further commands, a new one follows in the order its fields are met.
    static std::shared_ptr<const ParameterListDefinition> Extend(
        const std::shared_ptr<const ParameterListDefinition>& previous,
        const std::shared_ptr<PandevCommand::CXML_FDT>& root, CommandParameterCollection& commandParameters);
    // The DTM's internal variables followed by a place for each variable here that is not
    // internal: unread, carried by no command and used by no function, as a list that reads a
    // device beside the data set holds them. Built once per definition for every such list.
    std::shared_ptr<const ParameterListDefinition> UnreadCopies() const;

    const std::vector<Variable>& variables() const { return m_variables; }
    // Positions (0-based) of the variables of the previous definition that this one changed.
    const std::vector<size_t>& merged() const { return m_merged; }
    // How many variables the previous definition held; those after are new here.
    size_t inherited() const { return m_inherited; }
    // The definition this one extends; nothing for the first, or once nobody holds it.
    std::shared_ptr<const ParameterListDefinition> previous() const { return m_previous.lock(); }
    // The variable of that name (compared without regard to case), or nullptr.
    const Variable* find(std::string_view name) const;
    static constexpr size_t npos = static_cast<size_t>(-1);
    // The position of the variable of that name (compared without regard to case), or npos.
    size_t position(std::string_view name) const;

    ParameterListDefinition() = default;
    ParameterListDefinition(const ParameterListDefinition&) = delete;
    ParameterListDefinition& operator=(const ParameterListDefinition&) = delete;

private:
    // Whether a definition built from root over previous replaces previous: both trees define the
    // commands of one device type.
    static bool reloads(const ParameterListDefinition& previous, PandevCommand::CXML_FDT& root);
    bool builtFrom(const ParameterListDefinition* previous, const PandevCommand::CXML_FDT* root,
                   const CommandParameterCollection& commandParameters) const;
    void add(Variable variable);
    Variable& changeable(size_t position);
    // extended: the definition this one extends, whose collections stay as they are.
    void addFields(const ParameterListDefinition* extended, const PandevCommand::CXML_HARTCommand& command,
                   const com::Collection<std::shared_ptr<PandevCommand::CXML_ParameterName>>& fields,
                   CommandParameterCollection& commandParameters, bool fromRequest);

    std::vector<Variable> m_variables;
    // Variable positions by name; a hashed lookup without regard to case (whose Find is not const).
    mutable com::Collection<size_t> m_positions;
    std::vector<size_t> m_merged;
    size_t m_inherited = 0;
    // What this definition was built from, held so that no compared object is freed while it
    // lives; the definition it extends is compared while it lives and held through m_base.
    std::weak_ptr<const ParameterListDefinition> m_previous;
    // The definition it extends, or for a reload the one that definition extended.
    std::shared_ptr<const ParameterListDefinition> m_base;
    std::shared_ptr<PandevCommand::CXML_FDT> m_root;
    std::vector<std::pair<std::shared_ptr<PandevCommand::CXML_CmdParameter>, std::string>> m_commandParameters;
    // Held weakly, as the cache holds definitions: the last list that follows it frees it.
    mutable std::weak_ptr<const ParameterListDefinition> m_unreadCopies;
};

} // namespace PandevDtm
