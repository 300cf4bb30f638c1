// Generating the command definition document from the parsed description.
#include "DescriptionReader/CSVD_parser.h"

#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/Language.h"
#include "fdt/VersionInformation.h"
#include "os/Paths.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace DescriptionReader {

using namespace PandevCommand;

namespace {

constexpr const char* kCSVDparserGenerationSource = "CSVD_parser";
constexpr int32_t kEnglish = 1033;
constexpr int16_t kPriority = 50;

// Built from number and extension, such as "130-0" and "130-1", so several commands of one number
// can stand in the document.
std::string commandKey(const CXML_HARTCommand& command) {
    return std::to_string(command.commandNumber()) + "-" + command.commandExtension();
}

template <class List>
void appendNames(List& list, const FieldList& fields) {
    // Only names are carried over, not positions. The order of the entries and the fillers between
    // them are what keeps each parameter at its byte.
    for (const auto& field : fields) {
        auto name = std::make_shared<CXML_ParameterName>();
        name->name(field->Name());
        list.ParameterName()->Add(std::move(name));
    }
}

// Constant bytes ("$" and a number) have no parameter of their own: the command layer packs them.
bool namesAConstant(std::string_view name) {
    // Blanks before the "$" are ignored. An empty or all-blank name is not a constant and must be
    // found among the parameters.
    const auto first = name.find_first_not_of(' ');
    return first != std::string_view::npos && name[first] == '$';
}

template <class List>
bool namesArePresent(const std::shared_ptr<List>& list, CXML_FDT& root) {
    // A command without this list names nothing that could be lacking.
    if (!list)
        return true;
    const auto& parameters = *root.CmdParameter();
    for (const auto& entry : *list->ParameterName()) {
        if (!namesAConstant(entry->name()) && !parameters.Exists(entry->name()))
            return false;
    }
    return true;
}

} // namespace

std::string CSVD_parser::GenerateCommandDocument() {
    std::string text;
    const auto failure = com::trap([&] {
        // The order matters: default commands and parameters go in first and so win over those of
        // the description, and the check for incomplete commands needs all parameters in place.
        auto root = std::make_shared<CXML_FDT>();
        root->DtmDeviceType(CreateDeviceType());
        MergeDefaultCommands(*root);
        AddRecordCommands(*root);
        AddObjectParameters(*root);
        RemoveIncompleteCommands(*root);
        CXMLLoad loader;
        // A failed GenerateXML is reported here and gives "" without raising, so parseOpened does
        // not show a second message.
        if (!loader.GenerateXML(text, root)) {
            text.clear();
            ui::MessageBox::Show(loader.errorString(), ui::MessageBox::kOkOnly);
        }
    });
    // An error raised in one of the steps ends here as "". It does not travel on to parseOpened.
    if (failure)
        return {};
    return text;
}

std::shared_ptr<fdt::DtmDeviceType> CSVD_parser::CreateDeviceType() const {
    auto deviceType = std::make_shared<fdt::DtmDeviceType>();
    deviceType->setDeviceTypeId(m_iDeviceTypeId);
    deviceType->setManufacturerId(m_iManufacturerId);
    deviceType->setName(m_strDeviceTypeText);
    deviceType->setSupported(true);
    deviceType->setObsolete(true);
    deviceType->setSupportedLanguages(CreateLanguages());
    deviceType->setVersionInformation(CreateVersionInformation());
    return deviceType;
}

std::shared_ptr<fdt::LanguageList> CSVD_parser::CreateLanguages() {
    auto language = std::make_shared<fdt::Language>();
    language->setLanguageId(kEnglish);
    auto languages = std::make_shared<fdt::LanguageList>();
    languages->Add(std::move(language));
    return languages;
}

std::shared_ptr<fdt::VersionInformation> CSVD_parser::CreateVersionInformation() const {
    auto version = std::make_shared<fdt::VersionInformation>();
    // A fixed text, since the parser reads no version from the description.
    version->setVersion("GENERATED_FROM_SVD");
    version->setName(m_strNickname);
    version->setVendor(m_strVendor);
    return version;
}

// The standard commands come from the default definitions, each with the parameters it names
// that the document lacks; a default file that does not load adds nothing.
void CSVD_parser::MergeDefaultCommands(CXML_FDT& root) {
    CXMLLoad loader;
    std::shared_ptr<CXML_FDT> defaults;
    if (!loader.Load(os::programFolder() + "\\..\\XML\\_DefaultHARTCommands.xml", defaults, m_objSchemaCache))
        return;
    // emplace does not replace an existing key, so the first default command of a number is the
    // one used. The parameters below follow the same rule by name.
    std::unordered_map<int16_t, std::shared_ptr<CXML_HARTCommand>> firstCommand;
    for (const auto& command : *defaults->HARTCommand())
        firstCommand.emplace(command->commandNumber(), command);
    std::unordered_map<std::string, std::shared_ptr<CXML_CmdParameter>> firstParameter;
    for (const auto& parameter : *defaults->CmdParameter()) {
        if (const auto name = parameter->ParameterName())
            firstParameter.emplace(name->name(), parameter);
    }
    const auto takeParameters = [&](const auto& list) {
        if (!list)
            return;
        for (const auto& entry : *list->ParameterName()) {
            const auto found = firstParameter.find(entry->name());
            // Several commands may name the same parameter, which is added once. A name without a
            // default parameter is passed over; unless an object of the description supplies it,
            // RemoveIncompleteCommands later drops the command.
            if (!root.CmdParameter()->Exists(entry->name()) && found != firstParameter.end())
                root.CmdParameter()->Add(found->second, entry->name());
        }
    };
    for (const int16_t number : m_vStandardCommands) {
        const auto found = firstCommand.find(number);
        if (found == firstCommand.end())
            continue;
        const auto& command = found->second;
        // The extension must be set before commandKey reads it. The counters start at 0, so
        // command 3 gets the key "3-0", whatever extension the default file gave it.
        command->commandExtension(nextExtension(number));
        root.HARTCommand()->Add(command, commandKey(*command));
        takeParameters(command->Request());
        takeParameters(command->Response());
    }
}

// Records of a standard command number give no command; a key already present is skipped.
void CSVD_parser::AddRecordCommands(CXML_FDT& root) {
    const auto add = [&](std::shared_ptr<CXML_HARTCommand> command) {
        const std::string key = commandKey(*command);
        if (!root.HARTCommand()->Exists(key))
            root.HARTCommand()->Add(std::move(command), key);
    };
    for (const auto& record : *m_colRecords) {
        // The request parser stored the number as text, and it is converted only here. An error in
        // the conversion ends the whole generation, not just this record. The read request goes
        // first, so a record using 130 for both gets the lower extension for reading.
        if (const auto& read = record->ReadRequest();
            read && IsNotStandardCommand(com::CInt(com::Variant(read->CommandNumber()))))
            add(CreateReadCommand(*record));
        if (const auto& write = record->WriteRequest();
            write && IsNotStandardCommand(com::CInt(com::Variant(write->CommandNumber()))))
            add(CreateWriteCommand(*record));
    }
}

// Every object draws an invoke id; binary ones give no parameter, and a name already present
// (a parameter of the default definitions) keeps the earlier one.
void CSVD_parser::AddObjectParameters(CXML_FDT& root) {
    // The filler object that readDescription adds last passes through here too; commands with
    // filler bytes are kept only if its parameter is in the document.
    for (const auto& object : *m_colObjects) {
        auto parameter = std::make_shared<CXML_CmdParameter>();
        auto name = std::make_shared<CXML_ParameterName>();
        name->name(object->Name());
        parameter->ParameterName(std::move(name));
        const auto dataType = CSVD_Scanner::DataTypeOf(object->Format(), object->TypeName());
        parameter->dataType(dataType);
        parameter->size(CSVD_Scanner::SizeOf(object->TypeName()));
        parameter->id(m_objInvokeIdGenerator->NewInvokeId());
        if (dataType == fdt_binary || root.CmdParameter()->Exists(object->Name()))
            continue;
        // The name is the key that namesArePresent looks for.
        root.CmdParameter()->Add(std::move(parameter), object->Name());
    }
}

std::shared_ptr<CXML_HARTCommand> CSVD_parser::CreateReadCommand(const CSVD_Record& record) {
    // The request is dereferenced unchecked; AddRecordCommands calls this only for a record that
    // has one.
    return createCommand(record, *record.ReadRequest(), fdt_read);
}

std::shared_ptr<CXML_HARTCommand> CSVD_parser::CreateWriteCommand(const CSVD_Record& record) {
    return createCommand(record, *record.WriteRequest(), fdt_write);
}

std::shared_ptr<CXML_HARTCommand> CSVD_parser::createCommand(const CSVD_Record& record, const CSVD_Request& request,
                                                             Fdt_commandType type) {
    auto command = std::make_shared<CXML_HARTCommand>();
    const int16_t number = com::CInt(com::Variant(request.CommandNumber()));
    command->commandNumber(number);
    // A command that answers no fields becomes an action, whichever type was asked for. A read
    // request of a record without fields is such a case.
    command->commandType(request.ResponseFields()->Count() == 0 ? fdt_action : type);
    command->commandPriority(kPriority);
    command->commandComment(record.Name());
    auto sent = std::make_shared<CXML_Request>();
    appendNames(*sent, *request.RequestFields());
    command->Request(std::move(sent));
    auto answered = std::make_shared<CXML_Response>();
    appendNames(*answered, *request.ResponseFields());
    command->Response(std::move(answered));
    // Drawing the extension advances the counter for this number, so it must happen once per
    // command. It also raises for a number beyond 255, and then no command is returned.
    command->commandExtension(nextExtension(number));
    return command;
}

std::string CSVD_parser::nextExtension(int16_t commandNumber) {
    // The number comes from the description and is used as an index, so it has to be checked
    // against 0 to 255 first.
    if (commandNumber < 0 || commandNumber >= static_cast<int16_t>(m_aiExtensionCount.size()))
        com::raise(com::err::SubscriptOutOfRange, kCSVDparserGenerationSource,
                   "Command number " + std::to_string(commandNumber) + " is beyond 255");
    // A reference, so that the increment below changes the array and not a copy.
    int16_t& counter = m_aiExtensionCount[static_cast<size_t>(commandNumber)];
    // Taken before the increment: the first command of a number gets "0", the second "1".
    const std::string extension = std::to_string(counter);
    // Tested before counting on, because the counter could not hold 32768.
    if (counter == INT16_MAX)
        com::raise(com::err::Overflow, kCSVDparserGenerationSource, "Too many commands of number " + std::to_string(commandNumber));
    ++counter;
    return extension;
}

bool CSVD_parser::IsNotStandardCommand(int16_t commandNumber) const {
    // The test uses the fixed list, not the commands in the document. A record with number 3 gives
    // no command even when the default definitions could not be loaded.
    return std::find(m_vStandardCommands.begin(), m_vStandardCommands.end(), commandNumber) ==
           m_vStandardCommands.end();
}

// Commands that name a parameter the document lacks are dropped, keeping the order and keys
// of the others; rebuilding the list keeps the pass linear in the number of commands.
void CSVD_parser::RemoveIncompleteCommands(CXML_FDT& root) {
    const auto commands = root.HARTCommand();
    auto kept = std::make_shared<models::ElementCollection<CXML_HARTCommand>>();
    // Positions in the collection start at 1, so the loop includes Count.
    for (long i = 1; i <= commands->Count(); ++i) {
        const auto& command = commands->Item(i);
        // Both directions must be complete; one unknown name in either drops the command.
        // Constants are exempt, as they have no parameter.
        if (namesArePresent(command->Request(), root) && namesArePresent(command->Response(), root))
            kept->Add(command, commands->KeyOf(i));
    }
    // The new list replaces the old one only after the loop, which still reads from the old.
    root.HARTCommand(std::move(kept));
}

} // namespace DescriptionReader
