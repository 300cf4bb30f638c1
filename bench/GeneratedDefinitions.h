#pragma once
// A generated command-definition file for the benchmarks: commands whose requests and
// responses name parameters P0 .. P<n-1> (two of three float, the rest enumerators), written
// once per run into a temporary folder that is removed at exit.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "PandevCommand/CXMLLoad.h"
#include "os/Environment.h"

namespace bench {

// prefix and number; appended rather than added, which GCC 12 misreads as an overlapping copy.
inline std::string numbered(std::string prefix, int n)
{
    prefix.append(std::to_string(n));
    return prefix;
}

inline std::shared_ptr<PandevCommand::CXML_ParameterName> fieldName(const std::string& text)
{
    auto name = std::make_shared<PandevCommand::CXML_ParameterName>();
    name->name(text);
    return name;
}

inline std::shared_ptr<PandevCommand::CXML_FDT> definitions(int commands, int parameters)
{
    using namespace PandevCommand;
    auto root = std::make_shared<CXML_FDT>();
    root->deviceComment("Generated for the benchmarks");
    root->hartRevision("7");
    for (int c = 0; c < commands; ++c) {
        auto command = std::make_shared<CXML_HARTCommand>();
        command->commandNumber(static_cast<int16_t>(c));
        command->commandComment(numbered("Command ", c));
        command->commandType(c % 2 ? fdt_write : fdt_read);
        auto request = std::make_shared<CXML_Request>();
        request->ParameterName()->Add(fieldName(numbered("$", c % 256)));
        request->ParameterName()->Add(fieldName(numbered("P", (c * 5) % parameters)));
        command->Request(request);
        auto response = std::make_shared<CXML_Response>();
        for (int r = 0; r < 3; ++r) {
            auto code = std::make_shared<CXML_CmdResponseCode>();
            code->responseCodeNumber(static_cast<int16_t>(r * 8));
            code->responseCodeMessage(numbered("Response code ", r * 8));
            code->responseCodeType(r == 0 ? fdt_ok : r == 1 ? fdt_warning : fdt_error);
            response->CmdResponseCode()->Add(code);
        }
        for (int f = 0; f < 5; ++f) {
            response->ParameterName()->Add(fieldName(numbered("P", (c * 5 + f) % parameters)));
        }
        command->Response(response);
        root->HARTCommand()->Add(command);
    }
    for (int p = 0; p < parameters; ++p) {
        auto parameter = std::make_shared<CXML_CmdParameter>();
        const std::string name = numbered("P", p);
        parameter->id(name);
        parameter->dataType(p % 3 ? fdt_float : fdt_enumerator);
        parameter->size(4);
        parameter->tableCode(static_cast<int16_t>(p % 3 ? 0 : 2));
        parameter->opc(p % 2 == 0);
        parameter->parameterComment(numbered("Parameter ", p));
        parameter->ParameterName(fieldName(name));
        root->CmdParameter()->Add(parameter, name);
    }
    return root;
}

class DefinitionFile {
public:
    DefinitionFile(int commands, int parameters)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pandev-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_folder = pattern;
            m_file = m_folder / "38_201_5_1033_cmd.xml";
            PandevCommand::CXMLLoad writer;
            if (!writer.Generate(m_file.string(), definitions(commands, parameters))) {
                m_file.clear();
            }
        }
    }
    ~DefinitionFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    DefinitionFile(const DefinitionFile&) = delete;
    DefinitionFile& operator=(const DefinitionFile&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    // Empty when the file could not be written.
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

// Service entries in the folder that switch the trace off, as a plant would run the DTM, with
// ServiceEntriesPath naming the folder.
inline void switchTraceOff(const std::filesystem::path& folder)
{
    const auto entries = folder / "Kestrin DTM" / "ServiceEntries";
    std::filesystem::create_directories(entries);
    std::ofstream(entries / "ServiceEntries.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
           "<CommonEntries Key=\"Service\" Value=\"0\"/>\r\n</ServiceEntriesList>\r\n";
    os::setEnv("ServiceEntriesPath", folder.string());
}

}  // namespace bench
