// Creation and end, the services the evaluator takes from the DTM object, and what it keeps
// between evaluations.
#include "core/hart/CommandEvaluator.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/MemoryCount.h"
#include "core/parameters/ParameterManager.h"

#include "com/ClassRegistry.h"
#include "os/Locale.h"
#include "os/Paths.h"
#include "plinth/ByteConverter.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/StatusEvaluator.h"

namespace PandevDtm {

namespace {

// Sets up the evaluator and gives it access to the DTM's services. Construction prepares what
// needs no DTM, and Initialize then takes the resource texts, message handler, audit trail and
// managers from the DTM's kernel. The small helpers below rely on those members and cope with a
// missing resource server or message handler.
constexpr std::string_view kCommandEvaluatorClassName = "CommandEvaluator";

// The separator is part of the texts, so they match only numbers written with the same one.
std::array<std::string, 4> specialNumberTexts(char separator) {
    using Special = plinth::ByteConverter::SpecialNumber;
    return {plinth::ByteConverter::SpecialNumberText(Special::QuietNaN, separator),
            plinth::ByteConverter::SpecialNumberText(Special::NegativeQuietNaN, separator),
            plinth::ByteConverter::SpecialNumberText(Special::Infinity, separator),
            plinth::ByteConverter::SpecialNumberText(Special::NegativeInfinity, separator)};
}

} // namespace

// The special texts are built once, with the decimal separator of the locale at this moment; a
// later change of locale does not alter them.
CommandEvaluator::CommandEvaluator()
    : m_resourceFolder(os::programFolder() + "\\PandevResources"),
      m_byteConverter(std::make_shared<plinth::ByteConverter>()),
      m_specialNumberTexts(specialNumberTexts(os::Locale::current().decimalSeparator())) {
    MemoryCountInitialized(kCommandEvaluatorClassName);
}

CommandEvaluator::~CommandEvaluator() {
    m_targetParameterList.reset();
    m_byteConverter.reset();
    MemoryCountTerminated(kCommandEvaluatorClassName);
}

void CommandEvaluator::Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> schemaCache,
                                  const std::shared_ptr<plinth::UserMessageService>& /*messageService*/,
                                  const std::shared_ptr<Main>& dtm) {
    m_systemTag = systemTag;
    // The parameter is empty after the move, so the code below has to use the member.
    m_schemaCache = std::move(schemaCache);
    const auto kernel = dtm ? dtm->DtmKernel() : nullptr;
    m_resourceServer = kernel ? kernel->ResourceServer() : nullptr;
    m_statusEvaluator =
        com::ClassRegistry::instance().createAs<plinth::StatusEvaluator>(plinth::StatusEvaluator::kProgId);
    m_statusEvaluator->Initialize(m_schemaCache, m_resourceServer);
    // Without a DTM or kernel the status evaluator is still set up, with no resource server, and
    // the remaining members are left untouched.
    if (!kernel)
        return;
    // Held weakly, so showError has to lock it before use.
    m_messageHandler = kernel;
    m_auditTrail = kernel;
    m_functionManager = std::dynamic_pointer_cast<FunctionManager>(kernel->FunctionManager());
    if (auto parameters = std::dynamic_pointer_cast<ParameterManager>(kernel->ParameterManager())) {
        m_commandManager = parameters->GenericCommandManager();
        m_revision = parameters->ParameterListManager()->GetInstanceofHARTVersion();
    }
    // Read once here; a later change of the setting is not followed.
    m_auditTrailOn = dtm->AuditTrailSupport();
}

std::string CommandEvaluator::resourceText(long number) const {
    return m_resourceServer ? m_resourceServer->GetText(number, m_resourceFolder) : std::string();
}

void CommandEvaluator::showError(const std::string& text) const {
    // Once the handler is gone the text is dropped silently.
    if (auto handler = m_messageHandler.lock())
        handler->OnErrorMessage(m_systemTag, text);
}

// An exact comparison: case, spaces and separator all count.
bool CommandEvaluator::isSpecialNumberText(std::string_view text) const {
    for (const auto& special : m_specialNumberTexts) {
        if (text == special)
            return true;
    }
    return false;
}

} // namespace PandevDtm
