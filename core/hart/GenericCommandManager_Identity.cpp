// The device identity: taking over or refusing a new identity, and following the identity
// variables of the offline list.
#include "core/hart/GenericCommandManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/PandevResources.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/DeviceIdentity.h"
#include "core/parameters/ParameterManager.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VariablesDocument.h"

namespace PandevDtm {

namespace {

constexpr long kGenericChangedFrom = 2400;
constexpr long kGenericChangedTo = 2401;
constexpr long kWrongDeviceHeading = 2402;
constexpr long kWrongDeviceText = 2403;
constexpr int16_t kGenericCommandManagerIdentityRevisionWithIdCode = 7;

// " [<manufacturer>-<device type>] " as the identity messages show an identity.
std::string identityText(int32_t manufacturerId, int32_t deviceTypeId) {
    return " [" + std::to_string(manufacturerId) + "-" + std::to_string(deviceTypeId) + "] ";
}

// Identity codes are unsigned, the two-byte ones up to 65535.
int32_t valueOf(const std::shared_ptr<fdt::DtmVariable>& variable) { return com::CLng(GetVariableValue(variable)); }

// The three bytes of a device id, most significant first.
std::array<uint8_t, 3> deviceIdBytes(int32_t deviceId) {
    return {static_cast<uint8_t>(deviceId >> 16), static_cast<uint8_t>(deviceId >> 8), static_cast<uint8_t>(deviceId)};
}

} // namespace

void GenericCommandManager::SetDeviceType(int32_t& manufacturerId, int32_t& deviceTypeId,
                                          std::string_view versionText) {
    traceStep("SetDeviceType", " started");
    if (manufacturerId == m_manufacturerID && deviceTypeId == m_deviceTypeID) {
        traceStep("SetDeviceType", " ended");
        return;
    }
    if (m_manufacturerID > 0 && m_deviceTypeID > 0) {
        refuseOrTakeOver(manufacturerId, deviceTypeId);
        traceStep("SetDeviceType", " ended");
        return;
    }
    m_manufacturerID = manufacturerId;
    m_deviceTypeID = deviceTypeId;
    // A version whose major part is no number is refused here, before the identity is used.
    MajorVersionNumber(versionText);
    m_deviceTypeVersion = versionText;
    UpdateDeviceType(false);
    traceStep("SetDeviceType", " ended");
}

void GenericCommandManager::refuseOrTakeOver(int32_t& manufacturerId, int32_t& deviceTypeId) {
    const auto manager = parameterManager();
    const std::string kept = identityText(m_manufacturerID, m_deviceTypeID);
    const std::string offered = identityText(manufacturerId, deviceTypeId);
    std::string message;
    // A generic DTM serves any device: it takes the identity over and keeps its definitions.
    if (manager->Generic()) {
        message = resourceText(kGenericChangedFrom) + kept + resourceText(kGenericChangedTo) + offered;
        m_manufacturerID = manufacturerId;
        m_deviceTypeID = deviceTypeId;
    } else {
        message = resourceText(kWrongDeviceHeading) + "\r\n" + resourceText(kWrongDeviceText);
        message = com::Replace(com::Replace(message, "%2", kept), "%1", offered);
        manufacturerId = m_manufacturerID;
        deviceTypeId = m_deviceTypeID;
        manager->NoteRefusedDevice(message);
    }
    showIdentityMessage(message);
    manager->WriteAuditTrailEntry(message);
}

void GenericCommandManager::m_objParameterListManager_ParameterChanged(
    const std::shared_ptr<fdt::VariablesDocument>& changed) {
    if (m_writingIdentity || !changed)
        return;
    traceStep("m_objParameterListManager_ParameterChanged", " started");
    std::shared_ptr<fdt::DtmVariable> manufacturerVariable;
    std::shared_ptr<fdt::DtmVariable> deviceTypeVariable;
    std::shared_ptr<fdt::DtmVariable> idCodeVariable;
    const auto variables = changed->DtmVariables();
    for (const auto& variable : *variables) {
        const std::string& name = variable->name();
        if (name == "MFR_ID")
            manufacturerVariable = variable;
        else if (name == "MFR_DEVICE_TYP")
            deviceTypeVariable = variable;
        else if (name == "MFR_ID_CODE")
            idCodeVariable = variable;
        else if (name == "UNIV_CMD_REV")
            m_revisionSeen = valueOf(variable);
    }
    if (!manufacturerVariable && !deviceTypeVariable) {
        traceStep("m_objParameterListManager_ParameterChanged", " ended");
        return;
    }
    // What the change does not carry stays as the DTM holds it: a device type changed alone (as
    // the connect's identity sets it) keeps the expanded manufacturer code, which would otherwise
    // read as manufacturer 0.
    int32_t manufacturer = manufacturerVariable ? valueOf(manufacturerVariable) : m_manufacturerID;
    int32_t deviceType = deviceTypeVariable ? valueOf(deviceTypeVariable) : m_deviceTypeID;
    int32_t idCode = idCodeVariable ? valueOf(idCodeVariable) : m_manufacturerID;
    const int32_t readManufacturer = manufacturer;
    const int32_t readDeviceType = deviceType;
    // From revision 7 on the expanded manufacturer code names the manufacturer.
    SetDeviceType(m_revisionSeen == kGenericCommandManagerIdentityRevisionWithIdCode ? idCode : manufacturer, deviceType, "");
    const bool accepted = manufacturer == readManufacturer && deviceType == readDeviceType;
    if (!accepted) {
        com::resumeNext([&] {
            const int32_t deviceId = com::CLng(required(m_objParameterListManager).GetValueByName("DEVICE_ID_NUMBER"));
            parameterManager()->PutDeviceIDsInSDA({readManufacturer, readDeviceType, deviceIdBytes(deviceId)});
        });
        // What was queued for the refused device is not sent, and the actions and requests it
        // belonged to end: dropped silently, an upload queued behind a page's command would
        // never end.
        com::resumeNext([&] { parameterManager()->EndQueuedRequests(); });
    }
    writeIdentityBack(manufacturer, deviceType, idCode);
    traceStep("m_objParameterListManager_ParameterChanged", " ended");
}

void GenericCommandManager::writeIdentityBack(int32_t manufacturer, int32_t deviceType, int32_t idCode) {
    // After a refusal these are the kept identity, so the variables and the device type object
    // return to the DTM's device type.
    m_writingIdentity = true;
    const auto& list = m_objParameterListManager;
    com::resumeNext([&] { required(list).SetValueByName("MFR_ID", com::Variant(manufacturer), fdt::fdt_byte); });
    com::resumeNext([&] { required(list).SetValueByName("MFR_DEVICE_TYP", com::Variant(deviceType), fdt::fdt_byte); });
    com::resumeNext([&] {
        const auto type = parameterManager()->deviceType();
        required(type).setManufacturerId(m_revisionSeen == kGenericCommandManagerIdentityRevisionWithIdCode ? idCode : manufacturer);
        type->setDeviceTypeId(deviceType);
    });
    m_writingIdentity = false;
}

} // namespace PandevDtm
