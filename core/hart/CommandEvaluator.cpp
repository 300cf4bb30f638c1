// Creation and end, and what the evaluator keeps between evaluations.
#include "core/hart/CommandEvaluator.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/MemoryCount.h"

#include "os/Locale.h"
#include "plinth/ByteConverter.h"

namespace PandevDtm {

namespace {

constexpr std::string_view kClassName = "CommandEvaluator";

std::array<std::string, 4> specialNumberTexts(char separator) {
    using Special = plinth::ByteConverter::SpecialNumber;
    return {plinth::ByteConverter::SpecialNumberText(Special::QuietNaN, separator),
            plinth::ByteConverter::SpecialNumberText(Special::NegativeQuietNaN, separator),
            plinth::ByteConverter::SpecialNumberText(Special::Infinity, separator),
            plinth::ByteConverter::SpecialNumberText(Special::NegativeInfinity, separator)};
}

} // namespace

CommandEvaluator::CommandEvaluator()
    : m_byteConverter(std::make_shared<plinth::ByteConverter>()),
      m_specialNumberTexts(specialNumberTexts(os::Locale::current().decimalSeparator())) {
    MemoryCountInitialized(kClassName);
}

CommandEvaluator::~CommandEvaluator() {
    m_targetParameterList.reset();
    m_byteConverter.reset();
    MemoryCountTerminated(kClassName);
}

bool CommandEvaluator::isSpecialNumberText(std::string_view text) const {
    for (const auto& special : m_specialNumberTexts) {
        if (text == special)
            return true;
    }
    return false;
}

} // namespace PandevDtm
