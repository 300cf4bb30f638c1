#include "RoundTrip.h"

#include "fdt/AuditTrailDocument.h"
#include "fdt/ChannelParameterDocument.h"
#include "fdt/DeviceStatusDocument.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/OnlineCompareDocument.h"

#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::shared_ptr<fdt::DtmVariable> textVariable(const char* name, const char* text) {
    auto data = std::make_shared<fdt::StringData>();
    data->setText(text);
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(fdt::fdt_ascii);
    variant->setStringData(data);
    auto value = std::make_shared<fdt::Value>();
    value->setXML_Variant(variant);
    auto variable = std::make_shared<fdt::DtmVariable>();
    variable->setName(name);
    variable->setValue(value);
    return variable;
}

std::shared_ptr<fdt::AuditTrailDocument> auditTrail() {
    auto change = std::make_shared<fdt::AuditTrailParameterChange>();
    change->setName("PV_UNITS");
    change->setDescriptor("Unit of the primary variable");
    change->setOldValue(fdt::AuditTrailValueHolder::Create("bar", 7));
    change->setNewValue(fdt::AuditTrailValueHolder::Create("-/-"));
    auto changed = std::make_shared<fdt::AuditTrailEntry>();
    changed->setActionText("Online Parameterize");
    changed->setParameterChange(change);
    auto description = std::make_shared<fdt::AuditTrailEventDescription>();
    description->setText("HART Command: 48 (<status> & more)");
    auto event = std::make_shared<fdt::AuditTrailEntry>();
    event->setEventDescription(description);
    auto document = std::make_shared<fdt::AuditTrailDocument>();
    document->AuditTrailEntries()->Add(changed);
    document->AuditTrailEntries()->Add(event);
    return document;
}

std::shared_ptr<fdt::VariableReference> reference(const char* name) {
    auto result = std::make_shared<fdt::VariableReference>();
    result->setName(name);
    return result;
}

std::shared_ptr<fdt::ChannelParameterDocument> channelParameters() {
    auto information = std::make_shared<fdt::VersionInformation>();
    information->setSupported(true);
    information->setName("HART Channel");
    information->setVersion("1.0");
    auto range = std::make_shared<fdt::ChannelRange>();
    range->setLowerRange(reference("LOWER_RANGE_VALUE"));
    range->setUpperRange(reference("UPPER_RANGE_VALUE"));
    range->setUnit(reference("PV_UNITS"));
    auto channel = std::make_shared<fdt::FdtChannel>();
    channel->setTag("TT101");
    channel->setId("PV");
    channel->setDataType(2);
    channel->setByteLength(4);
    channel->setSignalType(1);
    channel->RangeGroup()->Add(range);
    auto document = std::make_shared<fdt::ChannelParameterDocument>();
    document->setChannelInformation(information);
    document->setChannel(channel);
    return document;
}

std::shared_ptr<fdt::DtmParameterDocument> dataSet() {
    auto deviceType = std::make_shared<fdt::DtmDeviceType>();
    deviceType->setManufacturerId(26);
    deviceType->setDeviceTypeId(7);
    auto address = std::make_shared<fdt::HartAddress>();
    address->setPollingAddress(3);
    address->setReadAccess(true);
    address->setWriteAccess(true);
    auto variables = std::make_shared<fdt::VariableList>();
    variables->setName("Offline");
    variables->DtmVariables()->Add(textVariable("TAG", "TT101"));
    variables->DtmVariables()->Add(textVariable("ZEB_DTM_REVISION", "5.2.1.0"));
    auto parameter = std::make_shared<fdt::DtmParameter>();
    parameter->setTag("TT101");
    parameter->setReadAccess(true);
    parameter->setVariables(variables);
    parameter->setBusAddress(address);
    auto document = std::make_shared<fdt::DtmParameterDocument>();
    document->setDataSetState(4);
    document->setStorageState(1);
    document->setDtmDeviceType(deviceType);
    document->setDtmParameter(parameter);
    return document;
}

TEST(DocumentConverters, AuditTrailWritesValidatesAndReadsBack) {
    std::string text;
    const auto read = roundTrip<fdt::AuditTrailConverter>(auditTrail(), text);
    ASSERT_TRUE(read);
    EXPECT_NE(text.find("<FDT xmlns=\"x-schema:DTMAuditTrailSchema.xml\">"), std::string::npos) << text;
    EXPECT_NE(text.find("description=\"HART Command: 48 (&lt;status&gt; &amp; more)\""), std::string::npos) << text;
    ASSERT_EQ(read->AuditTrailEntries()->Count(), 2);
    const auto changed = read->AuditTrailEntries()->Item(1);
    EXPECT_EQ(changed->actionText(), "Online Parameterize");
    EXPECT_FALSE(changed->EventDescription());
    const auto& change = *changed->ParameterChange();
    EXPECT_EQ(change.name(), "PV_UNITS");
    EXPECT_EQ(change.descriptor(), "Unit of the primary variable");
    EXPECT_EQ(change.OldValue()->Value()->text(), "bar");
    EXPECT_EQ(change.OldValue()->Value()->index(), 7);
    EXPECT_EQ(change.NewValue()->Value()->text(), "-/-");
    EXPECT_EQ(change.NewValue()->Value()->index(), std::nullopt) << "no integer is written for none";
    const auto event = read->AuditTrailEntries()->Item(2);
    EXPECT_EQ(event->actionText(), "");
    EXPECT_FALSE(event->ParameterChange());
    EXPECT_EQ(event->EventDescription()->text(), "HART Command: 48 (<status> & more)");
}

TEST(DocumentConverters, ChannelParametersWriteValidateAndReadBack) {
    std::string text;
    const auto read = roundTrip<fdt::ChannelParameterConverter>(channelParameters(), text);
    ASSERT_TRUE(read);
    // What is read writes the same text again, so the written text shows all that is kept.
    for (const char* part : {"<fdt:VersionInformation fdt:supported=\"1\" fdt:obsolete=\"0\" fdt:name=\"HART "
                             "Channel\" fdt:version=\"1.0\"/>",
                             "<FDTChannel tag=\"TT101\" id=\"PV\" deviceVariableCode=\"0\" dataType=\"2\" "
                             "byteLength=\"4\" signalType=\"1\">",
                             "<LowerRange name=\"LOWER_RANGE_VALUE\"/>", "<UpperRange name=\"UPPER_RANGE_VALUE\"/>",
                             "<Unit name=\"PV_UNITS\"/>"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(DocumentConverters, DataSetWritesValidatesAndReadsBack) {
    std::string text;
    const auto read = roundTrip<fdt::DtmParameterConverter>(dataSet(), text);
    ASSERT_TRUE(read);
    EXPECT_EQ(text.find("xmlns:fdt"), text.rfind("xmlns:fdt")) << "the prefix is declared once\n" << text;
    EXPECT_EQ(read->dataSetState(), 4);
    EXPECT_EQ(read->storageState(), 1);
    EXPECT_EQ(read->DtmDeviceType()->manufacturerId(), 26);
    EXPECT_EQ(read->DtmDeviceType()->deviceTypeId(), 7);
    const auto& parameter = *read->DtmParameter();
    EXPECT_EQ(parameter.tag(), "TT101");
    EXPECT_TRUE(parameter.readAccess());
    EXPECT_FALSE(parameter.writeAccess());
    EXPECT_EQ(parameter.Variables()->name(), "Offline");
    const auto& variables = *parameter.Variables()->DtmVariables();
    ASSERT_EQ(variables.Count(), 2);
    EXPECT_EQ(variables.Item(2)->name(), "ZEB_DTM_REVISION");
    EXPECT_EQ(variables.Item(2)->Value()->XML_Variant()->StringData()->text(), "5.2.1.0");
    EXPECT_EQ(parameter.BusAddress()->pollingAddress(), 3);
    EXPECT_TRUE(parameter.BusAddress()->writeAccess());
}

TEST(DocumentConverters, CompareDocumentsCarryTheResultOrTheCommunicationError) {
    const std::pair<std::int32_t, const char*> flags[] = {
        {fdt::CompareResult::kEqual, "equal"},
        {fdt::CompareResult::kNotEqual, "notEqual"},
        {fdt::CompareResult::kNoComparableData, "noComparableData"},
        {0, ""},
    };
    for (const auto& [flag, written] : flags) {
        SCOPED_TRACE(written);
        auto result = std::make_shared<fdt::CompareResult>();
        result->setStatusFlag(flag);
        auto document = std::make_shared<fdt::OnlineCompareDocument>();
        document->setCompareResult(result);
        std::string text;
        const auto read = roundTrip<fdt::OnlineCompareConverter>(document, text);
        ASSERT_TRUE(read);
        EXPECT_NE(text.find(std::string("<CompareResult statusFlag=\"") + written + "\"/>"), std::string::npos) << text;
        EXPECT_EQ(read->CompareResult()->statusFlag(), flag);
        EXPECT_FALSE(read->CommunicationError());
    }

    // A compare that could not be made carries the error alone, even when a result was put too.
    auto error = std::make_shared<fdt::CommunicationError>();
    error->setErrorCode(2);
    auto document = std::make_shared<fdt::OnlineCompareDocument>();
    document->setCompareResult(std::make_shared<fdt::CompareResult>());
    document->setCommunicationError(error);
    std::string text;
    const auto read = roundTrip<fdt::OnlineCompareConverter>(document, text);
    ASSERT_TRUE(read);
    EXPECT_NE(text.find("<FDT xmlns=\"x-schema:DTMOnlineCompareSchema.xml\" "
                        "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("CompareResult"), std::string::npos) << text;
    EXPECT_EQ(read->CommunicationError()->errorCode(), 2);
    EXPECT_FALSE(read->CompareResult());
}

TEST(DocumentConverters, DeviceStatusCarriesTheStatusValueAndNumberedTexts) {
    auto entry = std::make_shared<fdt::EnumeratorEntry>();
    entry->setIndex(1);
    entry->setName("Not connected");
    auto document = std::make_shared<fdt::DeviceStatusDocument>();
    document->setStatusFlag(3);
    document->StatusInformation()->Add(entry);
    std::string text;
    const auto read = roundTrip<fdt::DeviceStatusConverter>(document, text);
    ASSERT_TRUE(read);
    EXPECT_NE(text.find("fdt:statusFlag=\"3\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<fdt:StatusInformation>"), std::string::npos) << text;
    EXPECT_NE(text.find("<fdt:EnumeratorEntry fdt:index=\"1\" fdt:name=\"Not connected\"/>"), std::string::npos)
        << text;
    EXPECT_EQ(read->statusFlag(), 3);
    ASSERT_EQ(read->StatusInformation()->Count(), 1);
    EXPECT_EQ(read->StatusInformation()->Item(1)->name(), "Not connected");

    // Without texts the status information is left out.
    document->setStatusInformation(nullptr);
    roundTrip<fdt::DeviceStatusConverter>(document, text);
    EXPECT_EQ(text.find("StatusInformation"), std::string::npos) << text;
}

TEST(DocumentConverters, FailuresAnswerFalseAndLeaveTheArgumentsAlone) {
    constexpr const char* kAudit = "<FDT xmlns='x-schema:DTMAuditTrailSchema.xml'><AuditTrail>";
    constexpr const char* kAuditEnd = "</AuditTrail></FDT>";
    constexpr const char* kData = "<FDT xmlns='x-schema:DTMParameterSchema.xml' "
                                  "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DataSet>";
    constexpr const char* kDataEnd = "</DataSet></FDT>";
    struct Case {
        const char* label;
        std::string text;
        const char* error; // a part of the error text
    };
    const std::vector<Case> auditCases = {
        {"not XML", "<FDT", ""},
        {"root of another name", "<AuditTrail/>", "The top level node is not 'FDT'"},
        {"unknown element", std::string(kAudit) + "<Entry/>" + kAuditEnd, ""},
        {"integer that is none", std::string(kAudit) + "<AuditTrailEntry><ParameterChange><OldValue>"
                                                       "<Value index='x'/></OldValue></ParameterChange>"
                                                       "</AuditTrailEntry>" + kAuditEnd, ""},
        {"a data set", std::string(kData) + kDataEnd, "The document has no 'AuditTrail'"},
    };
    for (const auto& c : auditCases) {
        SCOPED_TRACE(c.label);
        fdt::AuditTrailConverter converter;
        auto untouched = std::make_shared<fdt::AuditTrailDocument>();
        auto document = untouched;
        EXPECT_FALSE(converter.Read(c.text, document));
        EXPECT_EQ(untouched, document);
        EXPECT_NE(converter.errorString().find(c.error), std::string::npos) << converter.errorString();
        EXPECT_FALSE(converter.errorString().empty());
    }

    fdt::DtmParameterConverter dataSets;
    std::shared_ptr<fdt::DtmParameterDocument> read;
    EXPECT_FALSE(dataSets.Read(std::string(kData) + "<DtmParameter><Variables><fdt:DtmVariable fdt:name='X'>"
                                                    "<fdt:Value><fdt:Variant fdt:dataType='float'><fdt:NumberData "
                                                    "fdt:number='many'/></fdt:Variant></fdt:Value></fdt:DtmVariable>"
                                                    "</Variables></DtmParameter>" + kDataEnd,
                               read));
    EXPECT_FALSE(read) << "a variable whose value is no number";

    std::string text = "kept";
    EXPECT_FALSE(fdt::ChannelParameterConverter().Write(nullptr, text));
    EXPECT_EQ(text, "kept");

    // A compare document must carry a result or an error; one whose root holds its choice says
    // so by the root's name.
    fdt::OnlineCompareConverter compares;
    EXPECT_FALSE(compares.Write(std::make_shared<fdt::OnlineCompareDocument>(), text));
    EXPECT_NE(compares.errorString().find("neither a result nor an error"), std::string::npos);
    EXPECT_FALSE(compares.Write(nullptr, text));
    EXPECT_EQ(compares.errorString(), "Nothing to write as 'FDT'");
    EXPECT_EQ(text, "kept");
    std::shared_ptr<fdt::OnlineCompareDocument> compare;
    EXPECT_FALSE(compares.Read("<FDT xmlns='x-schema:DTMOnlineCompareSchema.xml'><CompareResult statusFlag='same'/>"
                               "</FDT>",
                               compare));
    EXPECT_NE(compares.errorString().find("'same'"), std::string::npos) << compares.errorString();
    EXPECT_FALSE(compare);
}

} // namespace
