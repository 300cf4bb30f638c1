#pragma once
// The packer of the request data of HART 7 extended commands (numbered 256 and above), which
// travel inside command 31: the command-number fields go to fixed places at the start of the
// data, and the join key is copied as it is. CommandGenerator is its only user and owns it.

#include "fdt/DtmVariable.h"

#include "com/Object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace PandevDtm {

class HART7Processing : public com::Object {
public:
    static constexpr const char* kProgId = "PandevDtm.HART7Processing";

    HART7Processing();
    ~HART7Processing() override;

    // --- _HART7Processing ---
    // The request data of the request parameters (Parameter) with the values of the collected
    // variables (variables, keyed by name); iExCmd is the extended command number. Raises when a
    // variable is missing, a value does not fit its field or the join key does not fit the data.
    // sentByDevice tells a value the device sent, with the bytes the data set kept it in: it goes
    // back as its bytes.
    std::vector<uint8_t> PackParameter(const fdt::DtmVariableList& Parameter, const fdt::DtmVariableList& variables,
                                       int16_t iExCmd,
                                       const std::function<std::optional<std::vector<uint8_t>>(
                                           const std::shared_ptr<fdt::DtmVariable>&)>& sentByDevice = nullptr);
};

} // namespace PandevDtm
