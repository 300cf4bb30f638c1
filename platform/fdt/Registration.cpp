#include "fdt/Registration.h"

#include "fdt/BinaryData.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/Language.h"
#include "fdt/NumberData.h"
#include "fdt/Protocol.h"
#include "fdt/StringData.h"
#include "fdt/SubProtocol.h"
#include "fdt/TimeData.h"
#include "fdt/Value.h"
#include "fdt/VariableList.h"
#include "fdt/Variant.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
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
}

} // namespace fdt
