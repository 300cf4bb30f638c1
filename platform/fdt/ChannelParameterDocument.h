#pragma once
// The channel parameters of the FDT HART protocol (the "ChannelParameters" element of a
// channel-parameter document, "FDTHARTChannelParameterSchema.xml"): the channel's own version
// information and the channel, written as an "fdt:VersionInformation" and an "FDTChannel" child.
// ChannelParameterConverter turns it into text and back.

#include "fdt/DocumentConverter.h"
#include "fdt/FdtChannel.h"
#include "fdt/VersionInformation.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

class ChannelParameterDocument : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "FDTHARTChannelParameterSchema.xml";
    static constexpr const char* kElement = "ChannelParameters";

    // Nothing until one is put or loaded.
    std::shared_ptr<VersionInformation> ChannelInformation() const { return m_channelInformation; }
    void setChannelInformation(std::shared_ptr<VersionInformation> information) {
        m_channelInformation = std::move(information);
    }
    std::shared_ptr<FdtChannel> Channel() const { return m_channel; }
    void setChannel(std::shared_ptr<FdtChannel> channel) { m_channel = std::move(channel); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<VersionInformation> m_channelInformation;
    std::shared_ptr<FdtChannel> m_channel;
};

using ChannelParameterConverter = DocumentConverter<ChannelParameterDocument>;

} // namespace fdt
