#pragma once
// The words the command definition editor offers and shows for parameters: the fixed pick lists
// (command types, response-code types, parameter data types and the HART common tables by their
// names), the size rules of each data type, and the lookups that turn a parameter name into the
// texts of the editor's grids (data type, size, comment, read/write/action usage and the commands
// that name it).
//
// A vocabulary reads one open document and changes nothing in it. It indexes the commands once,
// on the first question about usage, so a fill of the grids makes one and asks it for every row;
// after the document changed a new one is made.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace PandevCommand {
class CXML_CmdParameter;
class CXML_FDT;
} // namespace PandevCommand

namespace FrameSmith {

class ParameterVocabulary {
public:
    // The usage text of a parameter that no read, write or action command names.
    static constexpr const char* kUnused = "-/-";
    // Every size must lie in 1..253, the data bytes a HART frame carries.
    static constexpr int16_t kMaxSize = 253;

    // "read", "write", "action".
    static const std::vector<std::string>& CommandTypes();
    // " " (no type), "error", "warning", "ok".
    static const std::vector<std::string>& ResponseCodeTypes();
    // The eight data types offered, then the 24 table names, in table order.
    static const std::vector<std::string>& ParameterTypes();
    // The size a new or retyped parameter of the type text gets; nothing for an empty text.
    static std::optional<int16_t> DefaultSize(std::string_view typeText);
    // Whether an edit may give a parameter of the type text that size.
    static bool IsSizeAccepted(std::string_view typeText, int32_t size);
    // The code of the table of exactly that name (2..26 without 5), else 0.
    static int16_t TableCodeFromName(std::string_view name);
    // The name of the table of that code, else "".
    static std::string TableNameFromCode(int32_t code);

    explicit ParameterVocabulary(std::shared_ptr<PandevCommand::CXML_FDT> document);

    // The parameter under that name (its key, compared without case), or nothing.
    std::shared_ptr<PandevCommand::CXML_CmdParameter> FindParameter(const std::string& name) const;
    // "byte" for a "$" name; the table name when the parameter has a table code; its data-type
    // keyword otherwise; "" for a name the document lacks.
    std::string ParameterTypeText(const std::string& name) const;
    // "1" for a "$" name, the parameter's size, or "".
    std::string ParameterSizeText(const std::string& name) const;
    std::string ParameterCommentText(const std::string& name) const;
    // "R", "W", "A" joined by "/" for the kinds of the commands naming the parameter, or "-/-".
    std::string ParameterUsageText(const std::string& name) const;
    // The numbers of the commands naming the parameter, in document order, "," between them;
    // each command once.
    std::string CommandsUsingParameter(const std::string& name) const;
    // Every parameter's name, in ordinal order (upper case first).
    std::vector<std::string> SortedParameterNames() const;
    // Whether at most one command has the number.
    bool IsSingleCommandNumber(int32_t number) const;

private:
    struct Usage {
        int bits = 0;
        std::vector<int32_t> commands;
    };
    struct CommandIndex {
        // By the trimmed name without case: the commands naming it.
        std::unordered_map<std::string, Usage> usage;
        std::unordered_map<int32_t, int> commandsOfNumber;
    };
    const CommandIndex& index() const;
    const Usage* usageOf(const std::string& name) const;

    std::shared_ptr<PandevCommand::CXML_FDT> m_document;
    mutable std::optional<CommandIndex> m_index;
};

} // namespace FrameSmith
