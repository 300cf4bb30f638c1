#pragma once
// The response evaluation of HART transactions: turns the data bytes of a response into values
// of DTM variables for the parameter list the request named (TargetParameterList). What it
// holds for decoding: one byte converter for its whole life and the four texts a float field
// reads as when it holds no number, built with the locale's decimal separator at creation.
//
// Ownership: the parameter manager creates one on first need and releases it at its end; the
// evaluator holds the byte converter and, between evaluations, the target list it was given.

#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"

#include "com/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PandevCommand {
class CXML_Response;
}

namespace plinth {
class ByteConverter;
class TimeConverter;
} // namespace plinth

namespace PandevDtm {

class ParameterListManager;

class CommandEvaluator : public com::Object {
public:
    static constexpr const char* kProgId = "PandevDtm.CommandEvaluator";

    using Bytes = std::vector<uint8_t>;

    CommandEvaluator();
    ~CommandEvaluator() override;

    // --- for the other classes of the DTM library ---
    // The list that receives the values of the response being evaluated; it also defines the
    // length, data type and commands of each response field.
    void TargetParameterList(std::shared_ptr<ParameterListManager> list) { m_targetParameterList = std::move(list); }
    const std::shared_ptr<ParameterListManager>& TargetParameterList() const { return m_targetParameterList; }

    // New variables (without keys, in response order) of the fields of the response definition
    // that the data bytes carry: a constant field ("$") takes one byte and yields nothing; a
    // field of a command numbered 513 or more that starts the data starts at byte 2; a field
    // the data are too short for yields nothing, except a hex string, which holds the whole
    // data. Decoding stops at the first field that fails (one the target list does not know
    // among them) and hands out what it made so far.
    std::shared_ptr<fdt::DtmVariableList>
    GetValuesFromBytes(const Bytes& data, const std::shared_ptr<PandevCommand::CXML_Response>& response);

private:
    // The decoding of one field; nothing for a data type without a rule.
    struct Field {
        const std::string& name;
        fdt::Fdt_dataType dataType;
        int32_t length;
    };
    std::shared_ptr<fdt::DtmVariable> decodeField(const Bytes& data, int32_t& position, const Field& field,
                                                  const plinth::TimeConverter& time) const;
    std::shared_ptr<fdt::DtmVariable> decodeFloat(const Bytes& data, int32_t position, const Field& field) const;
    static std::shared_ptr<fdt::DtmVariable> decodeUnsigned(const Bytes& data, int32_t& position, const Field& field,
                                                            const plinth::ByteConverter& bytes,
                                                            const plinth::TimeConverter& time);
    bool isSpecialNumberText(std::string_view text) const;

    std::shared_ptr<ParameterListManager> m_targetParameterList;
    std::shared_ptr<plinth::ByteConverter> m_byteConverter;
    // "1.#QNAN", "-1.#QNAN", "1.#INF" and "-1.#INF" with the locale's decimal separator.
    std::array<std::string, 4> m_specialNumberTexts;
};

} // namespace PandevDtm
