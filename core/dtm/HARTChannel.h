#pragma once
// The FDT channel of the device's primary variable ("PV") for the FDT HART protocol: its path is
// the system tag and "PV", its parameters name the device's tag, the variables of its range and
// unit, and the channel's own version. The DTM hands no channels to the frame; whoever creates
// one calls InitializeChannel with the objects it reads from.
//
// The channel parameters are built on the first request that succeeds and kept for the
// channel's life. The parameter manager and the variable list are held weakly (they belong to
// the DTM instance, which would own its channels); the schema cache is shared.

#include "fdt/FdtChannel.h"
#include "fdt/IFdtChannel.h"
#include "fdt/VersionInformation.h"

#include "com/Object.h"

#include <memory>
#include <string>

namespace xml {
class SchemaCache;
}

namespace PandevDtm {

class ParameterListManager;
class ParameterManager;

class HARTChannel : public com::Object, public fdt::IFdtChannel {
public:
    static constexpr const char* kProgId = "PandevDtm.HARTChannel";

    HARTChannel();
    ~HARTChannel() override;

    // --- IFdtChannel ---
    std::string GetChannelPath() override;
    // The channel-parameter document for the FDT HART protocol id (compared exactly); the empty
    // text for any other protocol or when the document cannot be built. The path is not used.
    std::string GetChannelParameters(const std::string& parameterPath, const std::string& protocolId) override;
    // Takes nothing over and answers true.
    bool SetChannelParameters(const std::string& parameterPath, const std::string& protocolId,
                              const std::string& xmlDocument) override;

    // --- for the other classes of the DTM library ---
    // The variable list is where the channel reads the device's TAG.
    void InitializeChannel(std::string systemTag, std::shared_ptr<xml::SchemaCache> schemaCache,
                           std::weak_ptr<ParameterManager> parameterManager,
                           std::weak_ptr<ParameterListManager> variableList);
    // Drops the schema cache, the parameter manager and the variable list.
    void ReleaseChannel();

private:
    std::string HARTChannelParameter();
    std::shared_ptr<fdt::VersionInformation> HARTChannelVersionInformation();
    std::shared_ptr<fdt::FdtChannel> HARTChannelDescription();

    std::string m_systemTag;
    std::shared_ptr<xml::SchemaCache> m_schemaCache;
    std::weak_ptr<ParameterManager> m_parameterManager;
    std::weak_ptr<ParameterListManager> m_variableList;
    std::string m_channelParameters;
};

} // namespace PandevDtm
