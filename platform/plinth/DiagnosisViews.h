#pragma once

#include "fdt/IDtmDiagnosis.h"
#include "fdt/IDtmOnlineDiagnosis.h"

#include <string>

namespace plinth {

// The offline and the online diagnosis interfaces both have a Compare without arguments that
// answer differently; one object offering both implements them under these two names.
class DiagnosisView : public fdt::IDtmDiagnosis {
public:
    bool Compare() final { return OfflineCompare(); }

protected:
    virtual bool OfflineCompare() = 0;
};

class OnlineDiagnosisView : public fdt::IDtmOnlineDiagnosis {
public:
    std::string Compare() final { return OnlineCompare(); }

protected:
    virtual std::string OnlineCompare() = 0;
};

} // namespace plinth
