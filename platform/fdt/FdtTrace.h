#pragma once
// The two enumerations of an FdtTrace record: which step of the communication it records, and
// whether it is the step's beginning (a request sent) or its end (an answer received).

#include <cstdint>

namespace fdt {

enum FdtTrace_callingFunction : int32_t {
    fdtTrace_callingFunction_Ndef = 0,
    fdtTrace_ConnectRequest = 1,
    fdtTrace_ConnectResponse = 2,
    fdtTrace_DisconnectRequest = 3,
    fdtTrace_DisconnectResponse = 4,
    fdtTrace_Abort = 5,
    fdtTrace_OnAbort = 6,
    fdtTrace_TransactionRequest = 7,
    fdtTrace_TransactionResponse = 8,
};

enum FdtTrace_begin_or_endTrace : int32_t {
    fdtTrace_begin_or_endTrace_Ndef = 0,
    fdtTrace_beginTrace = 1,
    fdtTrace_endTrace = 2,
};

} // namespace fdt
