#pragma once

#include <cstdint>

namespace PandevTables {

// The table numbers of the HART common tables. Any 32-bit number may be passed where a
// table is asked for; these only name the known ones.
enum HARTCommonTables : int32_t {
    tableRosemountDeviceTypeCodes = 1,
    tableUnitCodes = 2,
    tableTransferFunctionCodes = 3,
    tableMaterialCodes = 4,
    tableAlarmSelectionCodes = 6,
    tableWriteProtectCodes = 7,
    tableManufacturerIdentificationCodes = 8,
    tableBurstModeControlCodes = 9,
    tablePhysicalSignalingCodes = 10,
    tableFlagAssignment = 11,
    tableTransferServiceFunctionCodes = 12,
    tableTransferServiceIdentifierCodes = 13,
    tableOperatingModeCodes = 14,
    tableAnalogNumberOutputCodes = 15,
    tableLoopCurrentModeCodes = 16,
    tableExtendedDeviceStatusCodes = 17,
    tableLockDeviceCodes = 18,
    tableWriteDeviceVariableCodes = 19,
    tableDeviceVariableFamilyCodes = 20,
    tableDeviceVariableClassificationCodes = 21,
    tableTrimPointCodes = 22,
    tableCaptureModeCodes = 23,
    tablePhysicalLayerTypeCodes = 24,
    tableLockDeviceStatusCodes = 25,
    tableAnalogChannelFlags = 26,
    tableRealTimeClockFlags = 42,
    tableWirelessOperationMode = 51,
    tableJoinProcessStatus = 52,
    tableSIUnitsControlCode = 54,
    tableDeviceProfileCodes = 57,
    tableDevicePowerStatus = 58,
    tableDeviceVariableCodeDescription = 34,
    tableTemperatureUnitCodes = 964,
    tablePressureUnitCodes = 965,
    tableVolumetricFlowUnitCodes = 966,
    tableVelocityUnitCodes = 967,
    tableVolumeUnitCodes = 968,
    tableLengthUnitCodes = 969,
    tableTimeUnitCodes = 970,
    tableMassUnitCodes = 971,
    tableMassFlowUnitCodes = 972,
    tableMassperVolumeUnitCodes = 973,
    tableViscosityUnitCodes = 974,
    tableAngularVelocityUnitCodes = 975,
    tableEnergyWorkUnitCodes = 977,
    tableForceUnitCodes = 978,
    tablePowerUnitCodes = 979,
    tableFrequencyUnitCodes = 980,
    tableAnalyticalUnitCodes = 981,
    tableCapacitanceUnitCodes = 982,
    tableEMFUnitCodes = 983,
    tableCurrentUnitCodes = 984,
    tableResistanceUnitCodes = 985,
    tableAngleUnitCodes = 986,
    tableConductanceUnitCodes = 987,
    tableVolumeperVolumeUnitCodes = 988,
    tableVolumeperMassUnitCodes = 989,
    tableConcentrationUnitCodes = 990,
    tableRadialVelocityUnitCodes = 999,
    tableProcessDataStatus = 996,
    tableLimitStatus = 997,
};

// The tables a Server keeps once read: every member above but 1, 12, 13, 14 and 26.
constexpr int kCachedTableCount = 56;

// The cache slot of a table number (0 .. kCachedTableCount - 1), or -1 when the table is
// read afresh on every call.
int cachedTableSlot(int32_t table);

}  // namespace PandevTables
