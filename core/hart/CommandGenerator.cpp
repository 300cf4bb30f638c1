/*
 * Builds the outgoing side of a HART command from its stored definition. Generic_Request has
 * requestData look up the request parameters, pack the values and settle the number sent, then
 * writes both into a transaction document. GenericCommandFrame writes the attributes of one
 * request into the stored definition, and GenericCommandFrameDocument wraps that result as a
 * document of its own. These three work under com::resumeNext or com::trap, so a failure in the
 * work comes back as a null frame or an empty text, while PackParameter lets it through to its
 * caller. The command manager has to be set before any of them is used.
 */
#include "core/hart/CommandGenerator.h"

#include "core/device/ParameterListManager.h"

#include "core/dtm/MemoryCount.h"
#include "core/hart/HART7Processing.h"
#include "core/hart/detail/RequestPacking.h"
#include "core/hart/detail/TraceStep.h"

#include "PandevCommand/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/HARTCommXml.h"
#include "plinth/ByteConverter.h"
#include "plinth/TimeConverter.h"

namespace PandevDtm {

namespace {

constexpr std::string_view kCommandGeneratorClassName = "CommandGenerator";
// Definition 4 describes the request of command 38, which it goes out as.
constexpr int16_t kDefinitionSentAs38 = 4;
constexpr int16_t kCommandGeneratorCommand38 = 38;

} // namespace

CommandGenerator::CommandGenerator()
    : m_byteConverter(std::make_shared<plinth::ByteConverter>()),
      m_hart7Processing(std::make_shared<HART7Processing>()) {
    MemoryCountInitialized(kCommandGeneratorClassName);
}

// The command manager is not reset here; it goes with the other members once this body has ended.
CommandGenerator::~CommandGenerator() {
    m_hart7Processing.reset();
    m_byteConverter.reset();
    MemoryCountTerminated(kCommandGeneratorClassName);
}

GenericCommandManager::Command
CommandGenerator::GenericCommandFrame(int16_t commandNumber, const std::string& commandExtension,
                                      PandevCommand::Fdt_entryPoint entryPoint, bool Cyclic, int32_t progress,
                                      bool generateErrorMessage, bool confirmation, int32_t confirmationId) {
    detail::traceStep(kCommandGeneratorClassName, "GenericCommandFrame", " started");
    GenericCommandManager::Command frame;
    // The frame is handed over only as the last step, after every attribute is set, so a value
    // that fails on the way leaves it null: a progress of 300 gives no frame.
    com::resumeNext([&] {
        // The stored definition itself: later readers of the definition see the request's values.
        auto definition = com::objectOf(m_commandManager, kCommandGeneratorClassName).GetCommandToChange(commandNumber, commandExtension);
        if (!definition)
            return;
        definition->confirmation(confirmation);
        // Stored as decimal text; CommandSequencer::BuildGenericCommand turns it back into a
        // number for its queue entry.
        definition->confirmationId(std::to_string(confirmationId));
        definition->cyclic(Cyclic);
        definition->progress(com::CInt(com::Variant(progress)));
        definition->entryPoint(entryPoint);
        definition->generateErrorMessage(generateErrorMessage);
        frame = std::move(definition);
    });
    detail::traceStep(kCommandGeneratorClassName, "GenericCommandFrame", " ended");
    return frame;
}

std::string CommandGenerator::GenericCommandFrameDocument(int16_t commandNumber, const std::string& commandExtension,
                                                          PandevCommand::Fdt_entryPoint entryPoint, bool Cyclic,
                                                          int32_t progress, bool generateErrorMessage,
                                                          bool confirmation, int32_t confirmationId) {
    detail::traceStep(kCommandGeneratorClassName, "GenericCommandFrameDocument", " started");
    std::string document;
    // The attributes have to be in the definition before it is written out, so the frame is built
    // first; a null frame leaves the document empty.
    const auto frame = GenericCommandFrame(commandNumber, commandExtension, entryPoint, Cyclic, progress,
                                           generateErrorMessage, confirmation, confirmationId);
    if (frame) {
        com::resumeNext([&] {
            auto root = std::make_shared<PandevCommand::CXML_FDT>();
            root->HARTCommand()->Add(frame);
            PandevCommand::CXMLLoad writer;
            std::string text;
            // The text is taken over only when the writer reports success, so what a failed write
            // may have left in it never reaches the caller.
            if (writer.GenerateXML(text, root))
                document = std::move(text);
        });
    }
    detail::traceStep(kCommandGeneratorClassName, "GenericCommandFrameDocument", " ended");
    return document;
}

std::string CommandGenerator::Generic_Request(const std::string& communicationReference,
                                              const GenericCommandManager::Command& definition,
                                              const fdt::DtmVariableList& variables,
                                              const std::shared_ptr<ParameterListManager>& dataSet) {
    detail::traceStep(kCommandGeneratorClassName, "Generic_Request", " started");
    std::string document;
    // Cleared before the reference is looked at, so a call that ends early cannot show the reason
    // of an earlier request.
    m_lastPackFailure.clear();
    if (!communicationReference.empty()) {
        // A raise anywhere in here, from the definition lookup to the packing, skips the rest and
        // leaves the document empty.
        const auto failure = com::trap([&] {
            fdt::HARTCommDocument request;
            auto& transaction = request.transactionRequest.emplace();
            transaction.communicationReference = communicationReference;
            int16_t wireNumber = com::objectOf(definition, kCommandGeneratorClassName).commandNumber();
            // The value the data set holds as the device sent it, handed back as it is (a list's row
            // hands a copy), with the bytes it came in; any other was entered.
            const auto sentByDevice =
                [&dataSet](const std::shared_ptr<fdt::DtmVariable>& variable) -> std::optional<std::vector<uint8_t>> {
                // Without a data set no value counts as sent by the device, so each one is packed
                // as an entered value.
                if (!dataSet || !variable)
                    return std::nullopt;
                ValueOrigin origin = dataSet->OriginOf(variable->name());
                // Both tests are needed: the origin is looked up by name alone, and a caller may
                // pass a variable of the same name with another value. Only HoldsAlready ties the
                // kept bytes to this variable.
                if (origin.kind != ValueOrigin::Read || !dataSet->HoldsAlready(variable))
                    return std::nullopt;
                return std::move(origin.deviceBytes);
            };
            // This call has to come before the number is written, because it may change
            // wireNumber: definition 4 leaves as 38, and a definition numbered 512 leaves as 31.
            transaction.data = requestData(*definition, variables, sentByDevice, wireNumber);
            transaction.commandNumber = static_cast<uint16_t>(wireNumber);
            fdt::HARTCommXml writer;
            std::string text;
            if (writer.GenerateXML(text, request))
                document = std::move(text);
        });
        // Only a value that did not fit its field leaves a reason behind; after other failures
        // LastPackFailure stays empty and the caller sees just the empty document.
        if (failure && failure->number() == detail::kFieldNotPacked)
            m_lastPackFailure = failure->description();
    }
    detail::traceStep(kCommandGeneratorClassName, "Generic_Request", " ended", document);
    return document;
}

std::vector<uint8_t> CommandGenerator::requestData(const PandevCommand::CXML_HARTCommand& definition,
                                                   const fdt::DtmVariableList& variables,
                                                   const SentByDevice& sentByDevice, int16_t& wireNumber) {
    const int16_t number = definition.commandNumber();
    // Looked up under the definition's own number, before any renumbering, so definition 4 is
    // packed with its own fields and not with those stored for 38.
    const auto parameters =
        com::objectOf(m_commandManager, kCommandGeneratorClassName).GetRequestParametersForCommand(number, definition.commandExtension());
    if (number > kHighestOneByteCommand) {
        // The extended number reaches the data only through the definition's command-number fields.
        wireNumber = kExtendedCommand;
        // The real number goes along because wireNumber now says 31 and no longer tells which
        // extended command is meant.
        return com::objectOf(m_hart7Processing, kCommandGeneratorClassName).PackParameter(com::objectOf(parameters, kCommandGeneratorClassName), variables, number, sentByDevice);
    }
    // Only the number sent changes; the data is still packed below like that of other one-byte
    // commands.
    if (number == kDefinitionSentAs38)
        wireNumber = kCommandGeneratorCommand38;
    return PackParameter(com::objectOf(parameters, kCommandGeneratorClassName), variables, sentByDevice);
}

// The limit itself still counts as one byte: "EXTENDED_CMD_NUM" gives false for command 255 and
// true for 256.
bool CommandGenerator::PacksFromCommandNumber(std::string_view name, int16_t commandNumber) {
    return GenericCommandManager::IsCommandNumberField(name) ||
           (name == "EXTENDED_CMD_NUM" && commandNumber > kHighestOneByteCommand);
}

std::vector<uint8_t> CommandGenerator::PackParameter(const fdt::DtmVariableList& parameters,
                                                     const fdt::DtmVariableList& variables,
                                                     const SentByDevice& sentByDevice) {
    detail::traceStep(kCommandGeneratorClassName, "PackParameter", " started");
    const plinth::TimeConverter timeConverter;
    const detail::Converters converters{com::objectOf(m_byteConverter, kCommandGeneratorClassName), timeConverter};
    // The order of the fields comes from the parameters, the values from the variables. The
    // function passed in writes one field at the position it is given. Nothing is caught here; for
    // a request, the trap in Generic_Request takes the failure.
    auto data = detail::packRequest(parameters, variables, sentByDevice,
                                    [&](detail::Bytes& bytes, int32_t position, const detail::RequestField& field) {
                                        detail::writeStandardField(bytes, position, field, converters);
                                    });
    detail::traceStep(kCommandGeneratorClassName, "PackParameter", " ended");
    return data;
}

} // namespace PandevDtm
