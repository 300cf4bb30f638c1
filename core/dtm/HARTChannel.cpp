/*
 * Describes the primary variable's channel to the frame as an FDT document. InitializeChannel
 * supplies the tag and the variable list; GetChannelParameters then builds the document through
 * HARTChannelParameter, which joins the version information and the channel description and writes
 * them as text. The text is cached in m_channelParameters, so the variable list has to be alive
 * for the first successful request but not for later ones.
 */
#include "core/dtm/HARTChannel.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/Trace.h"

#include "PandevComm/HARTComm.h"
#include "fdt/ChannelParameterDocument.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace PandevDtm {

namespace {

constexpr const char* kHARTChannelClassName = "HARTChannel";
constexpr const char* kHARTChannelSource = "HARTChannel";
constexpr const char* kHARTChannelLead = "HARTChannel --> ";
// The line of this class has always been spelt so.
constexpr std::string_view kIntializedText = " Intialized : ";

constexpr const char* kChannelId = "PV";
// The primary variable's device variable code, the FDT float data type, its byte length and an
// input signal.
constexpr std::int32_t kDeviceVariableCode = 0;
constexpr std::int32_t kDataType = 2;
constexpr std::int32_t kByteLength = 4;
constexpr std::int32_t kSignalType = 1;

void trace(std::string_view text) { TraceAlways(kHARTChannelLead + std::string(text)); }

// The result carries a variable's name, not its value; whoever reads the document has to look the
// value up.
std::shared_ptr<fdt::VariableReference> reference(const char* name) {
    auto result = std::make_shared<fdt::VariableReference>();
    result->setName(name);
    return result;
}

} // namespace

HARTChannel::HARTChannel() { MemoryCountInitialized(kHARTChannelClassName, kIntializedText); }

HARTChannel::~HARTChannel() { MemoryCountTerminated(kHARTChannelClassName); }

// With the system tag "T1" the path is "T1/PV"; before InitializeChannel the tag is empty and the
// path is "/PV".
std::string HARTChannel::GetChannelPath() { return m_systemTag + "/" + kChannelId; }

std::string HARTChannel::GetChannelParameters(const std::string&, const std::string& protocolId) {
    trace("IFdtChannel_GetChannelParameters started");
    if (protocolId != PandevComm::HARTComm::HartProtocolId)
        return {};
    // An empty text doubles as the mark for "not built yet", so a failed build is tried again on
    // the next request. Once built, the text stays as it is, even if the device's TAG changes or
    // InitializeChannel is called again.
    if (m_channelParameters.empty())
        m_channelParameters = HARTChannelParameter();
    trace("IFdtChannel_GetChannelParameters ended");
    return m_channelParameters;
}

bool HARTChannel::SetChannelParameters(const std::string&, const std::string&, const std::string&) { return true; }

void HARTChannel::InitializeChannel(std::string systemTag, std::shared_ptr<xml::SchemaCache> schemaCache,
                                    std::weak_ptr<ParameterManager> parameterManager,
                                    std::weak_ptr<ParameterListManager> variableList) {
    m_systemTag = std::move(systemTag);
    m_schemaCache = std::move(schemaCache);
    m_parameterManager = std::move(parameterManager);
    m_variableList = std::move(variableList);
}

// The system tag and a text already built survive this call, so GetChannelPath and a cached
// GetChannelParameters still answer. Without a cached text the description fails for lack of a
// variable list and the answer is empty.
void HARTChannel::ReleaseChannel() {
    m_schemaCache.reset();
    m_parameterManager.reset();
    m_variableList.reset();
}

// The document, or the empty text when it cannot be built or written.
std::string HARTChannel::HARTChannelParameter() {
    trace("HARTChannelParameter started");
    std::string text;
    // The trap turns an error raised while building, such as the missing variable list, into a
    // failure value, so it does not reach the frame. Whatever was written to the text by then is
    // dropped.
    const auto failure = com::trap([&] {
        auto document = std::make_shared<fdt::ChannelParameterDocument>();
        document->setChannelInformation(HARTChannelVersionInformation());
        document->setChannel(HARTChannelDescription());
        fdt::ChannelParameterConverter().Write(document, text);
    });
    if (failure)
        return {};
    trace("HARTChannelParameter ended");
    return text;
}

std::shared_ptr<fdt::VersionInformation> HARTChannel::HARTChannelVersionInformation() {
    trace("HARTChannelVersionInformation started");
    auto information = std::make_shared<fdt::VersionInformation>();
    information->setSupported(true);
    information->setObsolete(false);
    information->setName("HART Channel");
    information->setVersion("1.0");
    trace("HARTChannelVersionInformation ended");
    return information;
}

std::shared_ptr<fdt::FdtChannel> HARTChannel::HARTChannelDescription() {
    trace("HARTChannel started");
    // The locked pointer keeps the list alive until the description is finished, even if its owner
    // lets go meanwhile.
    const auto variableList = m_variableList.lock();
    if (!variableList)
        com::raise(com::err::ObjectNotSet, kHARTChannelSource, "The channel has no variable list");
    auto range = std::make_shared<fdt::ChannelRange>();
    range->setLowerRange(reference("LOWER_RANGE_VALUE"));
    range->setUpperRange(reference("UPPER_RANGE_VALUE"));
    range->setUnit(reference("PV_UNITS"));
    auto channel = std::make_shared<fdt::FdtChannel>();
    channel->setTag(com::CStr(variableList->GetValueByName("TAG")));
    channel->setId(kChannelId);
    channel->setDeviceVariableCode(kDeviceVariableCode);
    channel->setDataType(kDataType);
    channel->setByteLength(kByteLength);
    channel->setSignalType(kSignalType);
    channel->RangeGroup()->Add(std::move(range));
    trace("HARTChannel ended");
    return channel;
}

} // namespace PandevDtm
