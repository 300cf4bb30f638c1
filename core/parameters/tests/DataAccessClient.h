#pragma once
// A data-access client for the tests of data access, and the documents it sends and receives:
// read, write and function requests, answers read back as values, and the commands a request
// was given.

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"

#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Variant.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/CommunicationError.h"
#include "fdt/VariablesConverter.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PandevDtm::test {

// The installed DTM's resource texts "T<number>" with those of data access, 1900 naming the
// parameter.
inline void writeDataAccessTexts() {
    std::string texts = "<Resources languageId=\"9\">";
    for (long number = 1600; number <= 1660; ++number)
        texts += "<Text id=\"" + std::to_string(number) + "\">T" + std::to_string(number) + "</Text>";
    texts += "<Text id=\"1900\">T1900 #1 missing</Text><Text id=\"1901\">T1901</Text>"
             "<Text id=\"1902\">T1902</Text><Text id=\"1903\">T1903 %1 end</Text></Resources>";
    testenv::folder().write("bin/PandevResources/9.xml", texts);
}

using Information = ZEBPDAccessInformation::CXML_Information;
using Access = ZEBPDParameterAccess::CXML_Access;

// Every call of every client, in the order they came, each as one line naming the client.
struct CallLog {
    void add(std::string line) {
        if (forward)
            forward(line);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> lines;
    // Where each line goes besides, when set.
    std::function<void(const std::string&)> forward;
    std::vector<std::string> starting(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& line : lines)
            if (line.starts_with(prefix))
                found.push_back(line);
        return found;
    }
};

// A data-access client: it notes each call and answers Get with the text it was given.
struct Client : dataaccess::IZEBDataAccessCallback {
    Client(std::string name, CallLog& log) : name(std::move(name)), log(log) {}

    bool Put(const std::string& parameterAccess, const std::string& invokeId) override {
        puts.push_back(parameterAccess);
        note("Put " + invokeId);
        return true;
    }
    std::string Get(const std::string& accessInformation) override {
        asked.push_back(accessInformation);
        note("Get");
        return getAnswer;
    }
    void OnAccessFinished(const std::string& invokeId, bool result) override {
        note("OnAccessFinished " + invokeId + " " + (result ? "True" : "False"));
    }
    void OnAbort(const std::string& reference) override { note("OnAbort " + reference); }
    void OnError(long errorType, const std::string& description) override {
        note("OnError " + std::to_string(errorType) + " " + description);
    }
    void DTMStatus(long status) override { note("DTMStatus " + std::to_string(status)); }
    void OnGUIParameterChanged(const std::string& parameterAccess) override {
        changes.push_back(parameterAccess);
        note("OnGUIParameterChanged");
    }
    void note(const std::string& call) { log.add(name + ": " + call); }

    std::string name;
    CallLog& log;
    std::string getAnswer;
    std::vector<std::string> puts;
    std::vector<std::string> asked;
    std::vector<std::string> changes;
};

// A read request of the named parameters, each with the id the data set gives it.
inline std::string readDocument(const std::vector<std::string>& names, const std::shared_ptr<ParameterListManager>& list) {
    auto information = std::make_shared<Information>();
    for (const auto& name : names) {
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        parameter->name(name);
        parameter->id(list->GetIdByName(name));
        information->Parameter()->Add(parameter);
    }
    std::string text;
    EXPECT_TRUE(ZEBPDAccessInformation::CXMLLoad().GenerateXML(text, information));
    return text;
}

// A write request of the variables with their values.
inline std::string writeDocument(const std::vector<std::pair<std::string, com::Variant>>& values,
                          const std::shared_ptr<ParameterListManager>& list) {
    auto access = std::make_shared<Access>();
    for (const auto& [name, value] : values) {
        auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        parameter->id(list->GetIdByName(name));
        parameter->DtmVariable(CreateVariable(name, list->GetTypeByName(name), value));
        access->Parameter()->Add(parameter);
    }
    std::string text;
    EXPECT_TRUE(ZEBPDParameterAccess::CXMLLoad().GenerateXML(text, access));
    return text;
}

// A function request: per command its number, extension and the variables it supplies.
struct Function {
    int16_t number;
    int32_t extension;
    std::vector<std::shared_ptr<fdt::DtmVariable>> variables;
    std::string comment;
};

inline std::string functionDocument(const std::vector<Function>& functions) {
    std::string text = "<Values xmlns=\"x-schema:ZEBFunctionAccessSchema.xml\" "
                       "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
    for (const auto& function : functions) {
        text += "<DevFunction comment=\"" + function.comment + "\"><fdt:EnumeratorEntry fdt:index=\"" +
                std::to_string(function.extension) + "\" fdt:name=\"" + std::to_string(function.number) + "\"/>";
        auto document = std::make_shared<fdt::VariablesDocument>();
        for (const auto& variable : function.variables)
            document->DtmVariables()->Add(variable);
        std::string variables;
        EXPECT_TRUE(fdt::VariablesConverter().Write(document, variables));
        // The variables' elements, without the declaration and the root of their own document.
        const auto first = variables.find("<fdt:DtmVariable");
        const auto last = variables.rfind("</Variables>");
        if (first != std::string::npos && last != std::string::npos)
            text += variables.substr(first, last - first);
        text += "</DevFunction>";
    }
    return text + "</Values>";
}

inline std::shared_ptr<Access> accessOf(const std::string& text) {
    std::shared_ptr<Access> access;
    EXPECT_TRUE(ZEBPDParameterAccess::CXMLLoad().LoadXML(text, access)) << text;
    return access;
}

inline std::shared_ptr<Information> informationOf(const std::string& text) {
    std::shared_ptr<Information> information;
    EXPECT_TRUE(ZEBPDAccessInformation::CXMLLoad().LoadXML(text, information)) << text;
    return information;
}

// The ids of the parameters of an answer, with each value as text (or "error <code>").
inline std::map<std::string, std::string> valuesOf(const std::string& text) {
    std::map<std::string, std::string> values;
    const auto access = accessOf(text);
    if (!access)
        return values;
    for (const auto& parameter : *access->Parameter()) {
        if (const auto error = parameter->CommunicationError())
            values[parameter->id()] = "error " + std::to_string(error->errorCode());
        else
            values[parameter->id()] = com::CStr(GetVariableValue(parameter->DtmVariable()));
    }
    return values;
}

// What one element of a request's commands says: command, its request attributes, the request
// variables, the transaction invoke id and late binding.
struct QueuedCommand {
    int16_t number = 0;
    std::string extension;
    int32_t confirmationId = 0;
    int32_t progress = 0;
    int32_t entryPoint = 0;
    std::string variables;
    std::string invokeId;
    bool lateBinding = false;
};

inline QueuedCommand queuedCommand(const std::vector<com::Variant>& items) {
    EXPECT_EQ(items.size(), 4u);
    QueuedCommand queued;
    std::shared_ptr<PandevCommand::CXML_FDT> frame;
    EXPECT_TRUE(PandevCommand::CXMLLoad().LoadXML(com::CStr(items.at(0)), frame));
    if (frame && frame->HARTCommand()->Count() == 1) {
        const auto command = frame->HARTCommand()->Item(1);
        queued.number = command->commandNumber();
        queued.extension = command->commandExtension();
        queued.confirmationId = com::CLng(com::Variant(command->confirmationId()));
        queued.progress = command->progress();
        queued.entryPoint = command->entryPoint();
    }
    queued.variables = com::CStr(items.at(1));
    queued.invokeId = com::CStr(items.at(2));
    queued.lateBinding = com::CBool(items.at(3));
    return queued;
}

inline std::vector<QueuedCommand> queuedCommands(const std::vector<std::vector<com::Variant>>& elements) {
    std::vector<QueuedCommand> commands;
    for (const auto& element : elements)
        commands.push_back(queuedCommand(element));
    return commands;
}

inline std::vector<int16_t> numbersOf(const std::vector<QueuedCommand>& commands) {
    std::vector<int16_t> numbers;
    for (const auto& command : commands)
        numbers.push_back(command.number);
    return numbers;
}

// The variable names of a variables document.
inline std::vector<std::string> variableNames(const std::string& text) {
    std::shared_ptr<fdt::VariablesDocument> document;
    std::vector<std::string> names;
    if (!fdt::VariablesConverter().Read(text, document))
        return names;
    for (const auto& variable : *document->DtmVariables())
        names.push_back(variable->name());
    return names;
}

} // namespace PandevDtm::test
