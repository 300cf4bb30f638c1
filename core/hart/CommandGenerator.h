#pragma once
// The request side of every HART command the DTM sends, built from the command definitions of
// the device type and the current values of the DTM variables: the transaction request document
// of one command (Generic_Request), the command frame, which is the stored definition with the
// attributes of one request written into it (GenericCommandFrame), and the command-frame
// document that names one command with those attributes (GenericCommandFrameDocument).
//
// Ownership: the parameter manager creates one on first need, sets CommandManager at once and
// releases it at its end. The generator owns its byte converter and its HART7Processing; it
// holds the command definitions while it lives.

#include "core/hart/GenericCommandManager.h"

#include "PandevCommand/Fdt_entryPoint.h"
#include "com/Object.h"
#include "fdt/DtmVariable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinth {
class ByteConverter;
}

namespace PandevDtm {

class HART7Processing;
class ParameterListManager;

class CommandGenerator : public com::Object {
public:
    static constexpr const char* kProgId = "PandevDtm.CommandGenerator";
    // The HART 7 command that carries an extended command; numbers above the one-byte range are
    // extended.
    static constexpr int16_t kExtendedCommand = 31;
    static constexpr int16_t kHighestOneByteCommand = 255;

    CommandGenerator();
    ~CommandGenerator() override;

    // --- _CommandGenerator ---
    void CommandManager(std::shared_ptr<GenericCommandManager> manager) { m_commandManager = std::move(manager); }
    const std::shared_ptr<GenericCommandManager>& CommandManager() const { return m_commandManager; }
    // The command definitions document ("FDT") holding only the command frame; empty when the
    // command has no definition or the document cannot be written.
    std::string GenericCommandFrameDocument(int16_t commandNumber, const std::string& commandExtension,
                                            PandevCommand::Fdt_entryPoint entryPoint, bool Cyclic, int32_t progress,
                                            bool generateErrorMessage, bool confirmation, int32_t confirmationId);

    // --- for the other classes of the DTM library ---
    // The stored definition of the command with confirmation, confirmationId (decimal text),
    // cyclic, progress, entryPoint and generateErrorMessage overwritten; they stay on the
    // definition until the next frame of the command, so a caller uses them before it builds
    // that. Nothing when the command has no definition or a value does not fit (a progress
    // outside 0 to 255).
    GenericCommandManager::Command GenericCommandFrame(int16_t commandNumber, const std::string& commandExtension,
                                                       PandevCommand::Fdt_entryPoint entryPoint, bool Cyclic,
                                                       int32_t progress, bool generateErrorMessage, bool confirmation,
                                                       int32_t confirmationId);
    // The transaction request document of the definition (or frame) with the values of the
    // collected variables (keyed by variable name): extended commands go out as command 31,
    // definition 4 as command 38. Empty when the reference is empty and on any failure. dataSet
    // is the data set the variables were collected from: a value it holds as the device sent it
    // goes back as its bytes, NaN included; every other NaN or infinity is refused by name.
    std::string Generic_Request(const std::string& communicationReference,
                                const GenericCommandManager::Command& definition,
                                const fdt::DtmVariableList& variables,
                                const std::shared_ptr<ParameterListManager>& dataSet = nullptr);
    // Why the last Generic_Request came back empty although every value was there (the variable
    // and why its value did not fit); empty when it did not, or failed for a missing value.
    const std::string& LastPackFailure() const { return m_lastPackFailure; }
    // The request data of commands 0 to 255 from the request parameters and the collected
    // variables; empty without parameters. Raises when a variable is missing, a value does not
    // fit its field or a converter fails. sentByDevice tells a value the device sent, with the
    // bytes the data set kept it in (see Generic_Request); nothing when none is.
    using SentByDevice = std::function<std::optional<std::vector<uint8_t>>(const std::shared_ptr<fdt::DtmVariable>&)>;
    std::vector<uint8_t> PackParameter(const fdt::DtmVariableList& parameters, const fdt::DtmVariableList& variables,
                                       const SentByDevice& sentByDevice = nullptr);
    // True for a request field the packing fills from the command number whatever value it is
    // given: the command-number fields, and "EXTENDED_CMD_NUM" of an extended command.
    static bool PacksFromCommandNumber(std::string_view name, int16_t commandNumber);

private:
    std::vector<uint8_t> requestData(const PandevCommand::CXML_HARTCommand& definition,
                                     const fdt::DtmVariableList& variables, const SentByDevice& sentByDevice,
                                     int16_t& wireNumber);

    std::shared_ptr<GenericCommandManager> m_commandManager;
    std::shared_ptr<plinth::ByteConverter> m_byteConverter;
    std::shared_ptr<HART7Processing> m_hart7Processing;
    std::string m_lastPackFailure;
};

} // namespace PandevDtm
