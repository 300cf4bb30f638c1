// The DTM information and the device-type document through their converters: what they write
// validates against the shipped schemas and reads back the same; what does not read says why.
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmInformation.h"

#include "com/Date.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::shared_ptr<fdt::VersionInformation> versionInformation(const char* name, const char* vendor) {
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setSupported(true);
    version->setName(name);
    version->setVendor(vendor);
    version->setVersion("5.2.1.0");
    version->setDate(com::Date::fromParts(2011, 11, 11));
    return version;
}

std::shared_ptr<fdt::DtmDeviceType> deviceType(std::int32_t manufacturer, std::int32_t type) {
    auto device = std::make_shared<fdt::DtmDeviceType>();
    device->setSupported(true);
    device->setManufacturerId(manufacturer);
    device->setDeviceTypeId(type);
    device->setName("-/-");
    device->setVersionInformation(versionInformation("Device", "Vendor & Co"));
    auto language = std::make_shared<fdt::Language>();
    language->setLanguageId(1033);
    device->SupportedLanguages()->Add(language);
    auto protocol = std::make_shared<fdt::Protocol>();
    protocol->setProtocolId("036D1498-387B-11D4-86E1-00E0987270B9");
    auto sub = std::make_shared<fdt::SubProtocol>();
    sub->setNumber(2);
    protocol->SubProtocols()->Add(sub);
    device->Protocols()->Add(protocol);
    return device;
}

// Two containers: the first with two device types, the second empty.
std::shared_ptr<fdt::DtmInformation> sampleInformation() {
    auto information = std::make_shared<fdt::DtmInformation>();
    auto fdtVersion = std::make_shared<fdt::FdtVersion>();
    fdtVersion->setMajor(1.0);
    fdtVersion->setMinor(2.0);
    information->setFDTVersion(fdtVersion);
    information->setVersionInformation(versionInformation("Kestrin DTMs", "Corvane"));
    auto first = std::make_shared<fdt::DtmDeviceTypes>();
    first->DeviceTypes()->Add(deviceType(0, 0));
    first->DeviceTypes()->Add(deviceType(12, 34));
    information->DeviceTypeContainers()->Add(first);
    information->DeviceTypeContainers()->Add(std::make_shared<fdt::DtmDeviceTypes>());
    return information;
}

std::vector<std::int32_t> manufacturers(const fdt::DtmDeviceTypes& container) {
    std::vector<std::int32_t> ids;
    for (const auto& device : *container.DeviceTypes())
        ids.push_back(device->manufacturerId());
    return ids;
}

TEST(DtmInformation, WritesValidatesReadsBackAndWritesTheSameText) {
    fdt::DtmInformationConverter converter;
    std::string text;
    ASSERT_TRUE(converter.Write(sampleInformation(), text)) << converter.errorString();
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?>")) << text;
    EXPECT_NE(text.find("<FDT xmlns=\"x-schema:DTMInformationSchema.xml\">"), std::string::npos) << text;
    EXPECT_NE(text.find("fdt:major=\"1\" fdt:minor=\"2\""), std::string::npos) << text;

    std::shared_ptr<fdt::DtmInformation> read;
    ASSERT_TRUE(converter.Read(text, read)) << converter.errorString() << "\n" << text;
    EXPECT_EQ(read->FDTVersion()->major(), 1.0);
    EXPECT_EQ(read->FDTVersion()->minor(), 2.0);
    EXPECT_EQ(read->VersionInformation()->name(), "Kestrin DTMs");
    EXPECT_EQ(read->VersionInformation()->date(), com::Date::fromParts(2011, 11, 11));
    ASSERT_EQ(read->DeviceTypeContainers()->Count(), 2);
    const auto& first = *read->DeviceTypeContainers()->Item(1);
    EXPECT_EQ(manufacturers(first), (std::vector<std::int32_t>{0, 12}));
    const auto& device = *first.DeviceTypes()->Item(2);
    EXPECT_EQ(device.deviceTypeId(), 34);
    EXPECT_EQ(device.VersionInformation()->vendor(), "Vendor & Co");
    EXPECT_EQ(device.SupportedLanguages()->Item(1)->languageId(), 1033);
    EXPECT_EQ(device.Protocols()->Item(1)->SubProtocols()->Item(1)->number(), 2);
    EXPECT_EQ(read->DeviceTypeContainers()->Item(2)->DeviceTypes()->Count(), 0);

    std::string again;
    ASSERT_TRUE(converter.Write(read, again)) << converter.errorString();
    EXPECT_EQ(again, text);
}

TEST(DeviceTypeDocument, WritesValidatesReadsBackAndWritesTheSameText) {
    auto document = std::make_shared<fdt::DeviceTypeDocument>();
    document->setDtmDeviceType(deviceType(38, 6));
    fdt::DeviceTypeConverter converter;
    std::string text;
    ASSERT_TRUE(converter.Write(document, text)) << converter.errorString();
    EXPECT_TRUE(text.starts_with("<?xml version='1.0' encoding='UTF-8'?>")) << text;
    EXPECT_NE(text.find("<fdt:DtmDeviceType xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""), std::string::npos) << text;

    std::shared_ptr<fdt::DeviceTypeDocument> read;
    ASSERT_TRUE(converter.Read(text, read)) << converter.errorString() << "\n" << text;
    ASSERT_NE(read->DtmDeviceType(), nullptr);
    EXPECT_EQ(read->DtmDeviceType()->manufacturerId(), 38);
    EXPECT_EQ(read->DtmDeviceType()->deviceTypeId(), 6);
    EXPECT_EQ(read->DtmDeviceType()->VersionInformation()->name(), "Device");
    std::string again;
    ASSERT_TRUE(converter.Write(read, again)) << converter.errorString();
    EXPECT_EQ(again, text);
}

TEST(DeviceTypeDocuments, WhatDoesNotReadOrWriteSaysWhy) {
    struct Case {
        const char* what;
        std::string text;
        std::string reason;
    };
    const std::string fdt = " xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"";
    const Case cases[] = {
        {"device type: no device type", "<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\"/>",
         "Line 1: Element '{x-schema:DTMDeviceTypeSchema.xml}FDT': Missing child"},
        {"device type: no FDT root", "<Other xmlns=\"x-schema:DTMDeviceTypeSchema.xml\"/>",
         "Line 1: Element '{x-schema:DTMDeviceTypeSchema.xml}Other'"},
        {"device type: not a number",
         "<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\"" + fdt +
             ">\n<fdt:DtmDeviceType fdt:manufacturerId=\"x\"/></FDT>",
         "Line 2: Element '{x-schema:FDTDataTypesSchema.xml}DtmDeviceType', attribute"},
        {"information: unknown element",
         "<FDT xmlns=\"x-schema:DTMInformationSchema.xml\">\n<DtmInfo><Other/></DtmInfo></FDT>",
         "Line 2: Element '{x-schema:DTMInformationSchema.xml}Other'"},
        {"information: not XML", "<FDT", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        if (std::string(c.what).starts_with("device type")) {
            fdt::DeviceTypeConverter converter;
            std::shared_ptr<fdt::DeviceTypeDocument> read;
            EXPECT_FALSE(converter.Read(c.text, read));
            EXPECT_EQ(read, nullptr);
            reason = converter.errorString();
        } else {
            fdt::DtmInformationConverter converter;
            std::shared_ptr<fdt::DtmInformation> read;
            EXPECT_FALSE(converter.Read(c.text, read));
            EXPECT_EQ(read, nullptr);
            reason = converter.errorString();
        }
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }

    fdt::DeviceTypeConverter converter;
    std::string text = "untouched";
    EXPECT_FALSE(converter.Write(std::make_shared<fdt::DeviceTypeDocument>(), text));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(converter.errorString(), "The device-type document has no device type");
}

} // namespace
