#include "fdt/Registration.h"

#include "fdt/ApplicationId.h"
#include "fdt/AuditTrailDocument.h"
#include "fdt/AuditTrailEntry.h"
#include "fdt/AuditTrailEventDescription.h"
#include "fdt/AuditTrailParameterChange.h"
#include "fdt/AuditTrailValue.h"
#include "fdt/AuditTrailValueHolder.h"
#include "fdt/BinaryData.h"
#include "fdt/ChannelParameterDocument.h"
#include "fdt/ChannelRange.h"
#include "fdt/CharacterCodeConverter.h"
#include "fdt/CommunicationError.h"
#include "fdt/CompareResult.h"
#include "fdt/CountryCodeTable.h"
#include "fdt/DeviceStatusDocument.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DocumentEntry.h"
#include "fdt/DocumentationEntry.h"
#include "fdt/DocumentationPicture.h"
#include "fdt/DocumentationRoot.h"
#include "fdt/DocumentationSection.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmDeviceTypes.h"
#include "fdt/DtmInformation.h"
#include "fdt/DtmParameter.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/FdtChannel.h"
#include "fdt/FdtVersion.h"
#include "fdt/FunctionAttributes.h"
#include "fdt/FunctionCall.h"
#include "fdt/FunctionDocument.h"
#include "fdt/FunctionEntry.h"
#include "fdt/FunctionGroup.h"
#include "fdt/HartAddress.h"
#include "fdt/Item.h"
#include "fdt/ItemInfo.h"
#include "fdt/ItemListRoot.h"
#include "fdt/Language.h"
#include "fdt/NumberData.h"
#include "fdt/OnlineCompareDocument.h"
#include "fdt/OperationPhase.h"
#include "fdt/Protocol.h"
#include "fdt/StandardFunctionEntry.h"
#include "fdt/StringData.h"
#include "fdt/SubProtocol.h"
#include "fdt/TimeData.h"
#include "fdt/UserInformation.h"
#include "fdt/Value.h"
#include "fdt/VariableList.h"
#include "fdt/VariableReference.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "fdt/Variant.h"
#include "fdt/VersionInformation.h"

#include "com/ClassRegistry.h"

namespace fdt {

namespace {

template <class T>
void add(com::ClassRegistry& registry, const char* progId, const char* classId)
{
    registry.add(progId, classId, [] { return std::make_shared<T>(); });
}

} // namespace

void registerClasses(com::ClassRegistry& registry)
{
    add<DtmVariable>(registry, "FDTDataTypes.DtmVariable", "{E31AC2B0-C4E7-4842-9724-2695F8286EBF}");
    add<Value>(registry, "FDTDataTypes.Value", "{1972660C-765F-4055-9E5E-8A00A4458C25}");
    add<Variant>(registry, "FDTDataTypes.Variant", "{C88BFA93-8F4F-4DCC-B152-3EC7DBDB60A7}");
    add<NumberData>(registry, "FDTDataTypes.NumberData", "{FA48DD10-40D4-4782-84F5-88B3E570CD8C}");
    add<StringData>(registry, "FDTDataTypes.StringData", "{B84AC9DA-DE28-4A00-A4FF-2241D4903BDB}");
    add<TimeData>(registry, "FDTDataTypes.TimeData", "{E29DCA1B-26DE-4CE8-AA06-4E17122C33F3}");
    add<BinaryData>(registry, "FDTDataTypes.BinaryData", "{CEEB072D-4F53-4F31-A2F9-5EFB2BDD08AB}");
    add<EnumeratorEntry>(registry, "FDTDataTypes.EnumeratorEntry", "{1C1181BC-7649-4E93-9E1A-2747A48F85FB}");
    add<CommunicationError>(registry, "FDTDataTypes.CommunicationError", "{6B0B1334-B60C-4967-85E3-D9EEE416E237}");
    add<DtmDeviceType>(registry, "FDTDataTypes.DtmDeviceType", "{9E754C92-1162-451F-909A-794C6B5115DC}");
    add<VersionInformation>(registry, "FDTDataTypes.VersionInformation", "{4629A939-DA18-411A-B5C3-7474B4E99548}");
    add<Language>(registry, "FDTDataTypes.Language", "{6C0B7CF2-2D6E-4C3B-9425-FBE3025D7259}");
    add<Protocol>(registry, "FDTDataTypes.Protocol", "{4DAC5B85-B687-4310-8006-C713FA938483}");
    add<SubProtocol>(registry, "FDTDataTypes.SubProtocol", "{F08AFB4F-0F63-4C4B-A04B-0E156B1FE6CB}");
    add<VariableList>(registry, "FDTDataTypes.VariableList", "{872BA497-B999-4115-882A-AAF6B261DE3C}");
    add<VariablesDocument>(registry, "DTMParameterList.VariablesDocument", "{C98F90D8-47E2-4B43-9DD7-AA571C183CBC}");
    add<VariablesConverter>(registry, "DTMParameterList.VariablesConverter", "{A0E3CE30-8B5E-45D6-BFDD-3AD0CD3C0D50}");
    add<FunctionDocument>(registry, "FDTDataTypes.FunctionDocument", "{3F41EA03-7817-4A4E-8A00-E00F054D8A7E}");
    add<FunctionGroup>(registry, "FDTDataTypes.FunctionGroup", "{DF4A4F08-7BFD-42CD-A775-55DB57CD2AAB}");
    add<FunctionEntry>(registry, "FDTDataTypes.FunctionEntry", "{E2007D05-5B35-429C-BE84-D8F2DE1711FD}");
    add<StandardFunctionEntry>(registry, "FDTDataTypes.StandardFunctionEntry",
                               "{0C1E7448-7769-4292-8C94-01C793F45E06}");
    add<DocumentEntry>(registry, "FDTDataTypes.DocumentEntry", "{F06DA0D2-0DF6-4355-BCCC-96E4DB81E1D7}");
    add<FunctionAttributes>(registry, "FDTDataTypes.FunctionAttributes", "{AF481336-A0F9-4288-A7C4-A3E1750A3095}");
    add<ApplicationId>(registry, "FDTDataTypes.ApplicationId", "{296C9356-7A88-4916-BA7D-D0F7ABF985F2}");
    add<FunctionsConverter>(registry, "FDTDataTypes.FunctionsConverter", "{75C04B54-E4F0-499A-8E41-0B1A591B9CD1}");
    add<FunctionCall>(registry, "FDTDataTypes.FunctionCall", "{43DA759B-1067-49FA-81C0-3AFB650F231A}");
    add<FunctionCallConverter>(registry, "FDTDataTypes.FunctionCallConverter",
                               "{7DE09EE4-5EF6-4CBC-9EB2-3B3B0579A1B3}");
    add<UserInformation>(registry, "FDTDataTypes.UserInformation", "{7AE43578-0F55-48FF-B7D3-0A67E56C2202}");
    add<UserInformationConverter>(registry, "FDTDataTypes.UserInformationConverter",
                                  "{051AA5F5-086A-4C40-9F1B-A0964F2953E8}");
    add<OperationPhase>(registry, "FDTDataTypes.OperationPhase", "{B6D0E0B5-2C0A-4E58-9B0C-5A8D7E21C4F3}");
    add<OperationPhaseConverter>(registry, "FDTDataTypes.OperationPhaseConverter",
                                 "{5E9C3A71-84D2-4B6F-A1E0-93C7D2F6B815}");
    add<AuditTrailDocument>(registry, "FDTDataTypes.AuditTrailDocument", "{CAE4C9D4-9DB9-4429-9381-ECCAE1ADC732}");
    add<AuditTrailEntry>(registry, "FDTDataTypes.AuditTrailEntry", "{548D3999-84E5-48F7-8730-13F4245D3F8C}");
    add<AuditTrailEventDescription>(registry, "FDTDataTypes.AuditTrailEventDescription",
                                    "{C298A111-DC39-48EC-A494-B26242F16ED8}");
    add<AuditTrailParameterChange>(registry, "FDTDataTypes.AuditTrailParameterChange",
                                   "{5A63CC29-4FBE-42DE-BA03-D2A988BA6299}");
    add<AuditTrailValue>(registry, "FDTDataTypes.AuditTrailValue", "{81D8A3BD-2C2D-4E96-8E72-BB4C8A00CDB7}");
    add<AuditTrailValueHolder>(registry, "FDTDataTypes.AuditTrailValueHolder",
                               "{8C3DF486-7B03-49B2-B5B1-AD0209524E3D}");
    add<AuditTrailConverter>(registry, "FDTDataTypes.AuditTrailConverter", "{D95DF7C5-3879-4227-BA09-549BA8355045}");
    add<ChannelParameterDocument>(registry, "FDTDataTypes.ChannelParameterDocument",
                                  "{009FB046-AE47-40DD-9CCF-8B3EBA83DC5A}");
    add<FdtChannel>(registry, "FDTDataTypes.FdtChannel", "{27FFB912-969D-4088-92A2-80C37A02C5CC}");
    add<ChannelRange>(registry, "FDTDataTypes.ChannelRange", "{588AA2EB-F654-4F8D-9528-B3685B58356C}");
    add<VariableReference>(registry, "FDTDataTypes.VariableReference", "{D11C3FC9-32EA-4018-90A1-33FDD6186F3E}");
    add<ChannelParameterConverter>(registry, "FDTDataTypes.ChannelParameterConverter",
                                   "{C7B625F5-4805-4ADD-9DE1-C28AB47BCB4E}");
    add<DtmParameterDocument>(registry, "FDTDataTypes.DtmParameterDocument", "{A66CFBA8-B789-4C78-8BC7-FC452F1BF356}");
    add<DtmParameter>(registry, "FDTDataTypes.DtmParameter", "{E53455E1-00BE-4791-8C83-BE36AEC4F366}");
    add<HartAddress>(registry, "FDTDataTypes.HartAddress", "{EA094BEC-D413-4697-B532-1D785823F492}");
    add<DtmParameterConverter>(registry, "FDTDataTypes.DtmParameterConverter",
                               "{0A90DB40-C291-4604-AD83-75A2A8DE7C6F}");
    add<FdtVersion>(registry, "FDTDataTypes.FdtVersion", "{3DA2D387-B96D-4201-ABF1-66731EABF858}");
    add<DtmDeviceTypes>(registry, "FDTDataTypes.DtmDeviceTypes", "{0D8B701E-A219-4C70-ABEF-34DF4D403185}");
    add<DtmInformation>(registry, "FDTDataTypes.DtmInformation", "{27DE12D5-445B-4312-956F-DAC7C55AED71}");
    add<DtmInformationConverter>(registry, "FDTDataTypes.DtmInformationConverter",
                                 "{B9F61B47-3EFE-479C-9897-8572CC846554}");
    add<DeviceTypeDocument>(registry, "FDTDataTypes.DeviceTypeDocument", "{585A807A-C256-4B1E-9311-2ADD8290B9A9}");
    add<DeviceTypeConverter>(registry, "FDTDataTypes.DeviceTypeConverter", "{48658495-6713-4F80-810C-9BB027515080}");
    add<CompareResult>(registry, "FDTDataTypes.CompareResult", "{27805885-5448-4629-8735-CCC1BA9FD494}");
    add<OnlineCompareDocument>(registry, "FDTDataTypes.OnlineCompareDocument",
                               "{43559BD8-CF3F-4788-B495-08E7A5378E37}");
    add<OnlineCompareConverter>(registry, "FDTDataTypes.OnlineCompareConverter",
                                "{B3447FEB-2C77-40B9-9F08-7D090F70A633}");
    add<DeviceStatusDocument>(registry, "FDTDataTypes.DeviceStatusDocument", "{D0D8B6EB-5303-4111-B7E5-2CAA59C4E77B}");
    add<DeviceStatusConverter>(registry, "FDTDataTypes.DeviceStatusConverter",
                               "{3482A018-186B-4268-8376-8E5268D91CE8}");
    add<ItemInfo>(registry, "FDTDataTypes.ItemInfo", "{C28E405C-E4C7-4E68-BB1D-083DA44EEAF2}");
    add<Item>(registry, "FDTDataTypes.Item", "{66E5FE3B-5CA6-4355-BD3B-D05476D7B101}");
    add<ItemListRoot>(registry, "FDTDataTypes.ItemListRoot", "{1E8EB162-82D7-4DB5-95B4-96E06B6799A3}");
    add<ItemListLoader>(registry, "FDTDataTypes.ItemListLoader", "{C6B9025F-BB13-42A0-BB74-093A85AE81AB}");
    add<DocumentationRoot>(registry, "FDTDataTypes.DocumentationRoot", "{A15B1C35-7861-4468-B7A2-C8C9F6EC2957}");
    add<DocumentationSection>(registry, "FDTDataTypes.DocumentationSection", "{A29D9268-B025-4C82-8E11-82ADFDC0D9A6}");
    add<DocumentationEntry>(registry, "FDTDataTypes.DocumentationEntry", "{1377B6A5-3DE2-4FF7-9690-AA6704EE1AD8}");
    add<DocumentationPicture>(registry, "FDTDataTypes.DocumentationPicture", "{65439EB4-A7BB-4DA8-A39D-4DE2BB33EFA7}");
    add<DocumentationLoader>(registry, "FDTDataTypes.DocumentationLoader", "{4594E63F-5461-4BA1-A0DB-1DA8D0AAAD14}");
    add<CharacterCodeConverter>(registry, "FDTDataTypes.CharacterCodeConverter",
                                "{49F70B2A-FA02-4723-AB3E-4F787D1F656E}");
    add<CountryCodeTable>(registry, "FDTDataTypes.CountryCodeTable", "{00C1EC75-BED8-400D-98C2-1AE6ADA13850}");
}

} // namespace fdt
