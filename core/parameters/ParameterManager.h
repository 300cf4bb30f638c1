#pragma once
// The DTM's parameter manager as the kernel and the DTM object reach it. It owns the instance's
// variable lists and command definitions, each created on first use; there is no online engine
// behind it yet: it refuses every online action and data-access request, and has no data set to
// give out or take in.

#include "com/Object.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "plinth/IDtmCustomizedParameter.h"

#include <memory>
#include <string>
#include <vector>

namespace fdt {
class DtmDeviceType;
}

namespace PandevDtm {

class CommandEvaluator;
class CommandGenerator;
class CommandSequencer;
class GenericCommandManager;
class Main;
class ParameterListManager;
struct DeviceIdentity;

class ParameterManager : public com::Object,
                         public plinth::IDtmCustomizedParameter,
                         public dataaccess::IZEBDataAccess,
                         public dataaccess::IZEBDataAccessExtentA {
public:
    static constexpr const char* ProgId = "PandevDtm.ParameterManager";
    static constexpr const char* ClassId = "{78269600-ED63-4233-B3AF-F9C05CD133C1}";

    // The owning DTM object, held weakly (it owns this object).
    void MainDtm(const std::shared_ptr<Main>& main) { m_mainDtm = main; }
    std::shared_ptr<Main> MainDtm() const { return m_mainDtm.lock(); }

    ParameterManager();
    ~ParameterManager() override;

    // The device type of the DTM instance; nothing until one is put.
    virtual std::shared_ptr<fdt::DtmDeviceType> deviceType() { return m_objDeviceType; }
    virtual void deviceType(std::shared_ptr<fdt::DtmDeviceType> type) { m_objDeviceType = std::move(type); }

    // The objects of the instance, each created on first use with the schema cache and the DTM
    // object held at that moment (nothing before InitParameter), and the same object from then on.
    // The offline list is the data set, "Offline"; the online list holds what an upload for
    // compare reads, "Online".
    std::shared_ptr<PandevDtm::ParameterListManager> ParameterListManager();
    std::shared_ptr<PandevDtm::ParameterListManager> OnlineParameterListManager();
    std::shared_ptr<PandevDtm::GenericCommandManager> GenericCommandManager();
    // The request packer, whose command definitions are this instance's.
    std::shared_ptr<PandevDtm::CommandGenerator> CommandGenerator();
    // The request queue, started with this instance's lists, definitions, packer and SIL mode.
    std::shared_ptr<PandevDtm::CommandSequencer> CommandSequencer();

    // The HART read-only mode: each get reads the offline variable HART_READ_ONLY_MODE again (0
    // when there is none); a put is only remembered until then. A value that is no Boolean raises.
    bool IsSILMode();
    void IsSILMode(bool value) { m_bSILMode = value; }

    // Whether the instance stands for the generic device type: no device type, the name
    // "DefaultHARTDevice", or manufacturer and device type ids both 0.
    bool Generic() const;
    // A device of another type answered: the connected device is marked as wrong.
    void PutDeviceIDsInSDA(const DeviceIdentity& longAddress);
    bool wrongDevice() const { return m_bWrongDevice; }
    // One audit-trail event with the text, when the DTM keeps an audit trail and the frame takes
    // an entry now. Errors are ignored.
    void WriteAuditTrailEntry(const std::string& text);

    // True while the data set came from the frame's SetParameters.
    bool bIsBDMParam = false;

    // Disconnects from the device before the communication goes; with no connection ever made
    // there is nothing to do, which counts as done.
    virtual bool InvokeDisconnectIfNeeded();
    virtual void ResetCommandDefinitions();
    // The device-status document; empty, since the device cannot be read.
    virtual std::string GetDeviceStatus();
    // Stops the running online action (there is none).
    virtual void Abort();
    // The export text of the data set; empty, as there is no data set.
    virtual std::string Export();
    // Takes an export text back; False, as there is no data set to take it.
    virtual bool Import(const std::string& text);

    // --- IDtmCustomizedParameter ---
    void InitParameter(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container,
                       const std::vector<std::weak_ptr<plinth::Communication>>& communicationKernels,
                       std::shared_ptr<plinth::UserMessageService> userMessageService,
                       std::shared_ptr<xml::SchemaCache> schemaCache) override;
    std::string GetParameters(const std::string& systemTag, const std::string& parameterPath) override;
    bool SetParameters(const std::string& systemTag, const std::string& parameterPath,
                       const std::string& parameters) override;
    std::string GetPersistentParameters() override;
    bool SetPersistentParameters(const std::string& data) override;
    bool Verify() override;
    bool Compare(const std::string& parameters) override;
    std::shared_ptr<com::Object> GetChannels() override;
    void SetChannels(std::shared_ptr<com::Object> channels) override;
    std::string GetBusMasterConfiguration() override;
    std::string GetDocumentation(const std::string& functionCall) override;
    std::string GetErrorMessage() override;
    // Refused until the online engine exists (to be built there): a started download or upload
    // sequence reports its end, with its success, to FunctionManager::InvokeFunctionRequestFinished.
    bool Download(const std::string& parameterPath, const std::string& invokeId) override;
    bool Upload(const std::string& parameterPath, const std::string& invokeId) override;
    bool CancelOnline(const std::string& invokeId) override;
    std::string CompareOnline() override;
    std::string GetChangedParameters() override;
    bool SetChangedParameters(const std::string& systemTag, const std::string& parameterPath,
                              const std::string& parameters) override;
    bool SetDeviceType(const std::string& deviceType) override;

    // --- IZEBDataAccess, IZEBDataAccessExtentA: no client can connect yet ---
    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) override;
    void Disconnect(const std::string& reference) override;
    bool ReadParameter(const std::string& reference, const std::string& invokeId,
                       const std::string& accessInformation) override;
    bool WriteParameter(const std::string& reference, const std::string& invokeId,
                        const std::string& parameterAccess) override;
    bool ExecuteFunction(const std::string& reference, const std::string& invokeId,
                         const std::string& functionAccess) override;
    std::string AccessInformation(const std::string& reference) override;
    void Abort(const std::string& reference) override;
    std::string AccessExtendedInformation(const std::string& reference, int16_t manufacturerId,
                                          int16_t deviceTypeId) override;

    const std::string& systemTag() const { return m_sSystemTag; }
    // The communication kernel that speaks HART, from InitParameter; nothing before.
    std::shared_ptr<plinth::Communication> communication() const { return m_objCommunication.lock(); }

protected:
    // The response evaluation, started with this instance's tag, schema cache, message service
    // and DTM object. Internal to the library: the online engine evaluates every answer through
    // it (protected rather than private so that a test's subclass can reach it).
    std::shared_ptr<PandevDtm::CommandEvaluator> CommandEvaluator();

private:
    // The list held, created with the name when none is held yet.
    const std::shared_ptr<PandevDtm::ParameterListManager>& list(std::shared_ptr<PandevDtm::ParameterListManager>& held,
                                                                 const char* name);

    std::weak_ptr<Main> m_mainDtm;
    std::shared_ptr<PandevDtm::ParameterListManager> m_objParameterListManager;
    std::shared_ptr<PandevDtm::ParameterListManager> m_objOnlineParameterListManager;
    std::shared_ptr<PandevDtm::GenericCommandManager> m_objGenericCommandManager;
    std::shared_ptr<PandevDtm::CommandGenerator> m_objCommandGenerator;
    std::shared_ptr<PandevDtm::CommandSequencer> m_objCommandSequencer;
    std::shared_ptr<PandevDtm::CommandEvaluator> m_objCommandEvaluator;
    bool m_bSILMode = false;
    bool m_bWrongDevice = false;
    std::shared_ptr<fdt::DtmDeviceType> m_objDeviceType;
    std::string m_sSystemTag;
    std::weak_ptr<fdt::IFdtContainer> m_objContainer;
    std::weak_ptr<plinth::Communication> m_objCommunication;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::string m_sErrorText;
};

} // namespace PandevDtm
