// The device type the frame hands a DTM, the generic device type, and the parent in the frame's
// topology that may be a safety module, with what that changes in the data set.
#include "core/parameters/tests/InstalledDataSet.h"

#include "com/Conversions.h"
#include "core/hart/GenericCommandManager.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/IFdtTopology.h"
#include "fdt/SystemTagList.h"
#include "fdt/VariablesConverter.h"
#include "support/TestContainer.h"

namespace PandevDtm::test {
namespace {

// The stand-in frame with a project tree: the parents it names for every instance, the DTMs
// behind the tags, and how often it was asked.
class TopologyFrame : public frame::FdtFrame, public fdt::IFdtTopology {
public:
    using FdtFrame::FdtFrame;

    std::string GetParentNodes(const std::string&) override {
        ++parentQuestions;
        return parentNodes;
    }
    std::shared_ptr<com::Object> GetDtmForSystemTag(const std::string& systemTag) override { return Dtm(systemTag); }
    bool ReleaseDtmForSystemTag(const std::string&) override { return ++released, true; }

    std::string parentNodes;
    int parentQuestions = 0;
    int released = 0;
};

std::string parentsDocument(const std::vector<std::string>& tags) {
    auto list = std::make_shared<fdt::SystemTagList>();
    for (const auto& tag : tags) {
        auto entry = std::make_shared<fdt::SystemTag>();
        entry->setSystemTag(tag);
        list->SystemTags()->Add(std::move(entry));
    }
    std::string text;
    EXPECT_TRUE(fdt::TopologyConverter().Write(list, text));
    return text;
}

std::string readOnlyModeDocument() {
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->DtmVariables()->Add(CreateVariable("HART_READ_ONLY_MODE", fdt::fdt_byte, com::Variant(1)));
    std::string text;
    EXPECT_TRUE(fdt::VariablesConverter().Write(document, text));
    return text;
}

class DeviceTypeAndParent : public InstalledDataSet {
protected:
    // A DTM the topology frame opens with a new data set, of the device type when one is given.
    std::shared_ptr<Main> openIn(const std::string& tag, const std::string& typeDocument = {}) {
        return std::dynamic_pointer_cast<Main>(m_topology->OpenDtm(Main::ProgId, tag, typeDocument));
    }
    void safetyModules(const std::string& modules) {
        m_entries.entries("<CommonEntries Key=\"SafetyModules\" Value=\"" + modules + "\"/>\r\n");
        testenv::loop().sleep(1001);
    }

    std::shared_ptr<TopologyFrame> m_topology = std::make_shared<TopologyFrame>(
        root().path() / "project", frame::UserInformation{4, "Ann", "Plant", false, false}, m_frameOutput);
};

TEST_F(DeviceTypeAndParent, TheFramesDeviceTypeChoosesTheDefinitionsAndIdentity) {
    const auto main = openIn("HART-1", deviceTypeDocument(deviceType("PT 200", 12, 34)));
    const auto manager = parameters(main);
    EXPECT_FALSE(manager->Generic());
    EXPECT_EQ(manager->deviceType()->manufacturerId(), 12);
    EXPECT_EQ(manager->DeviceTypeMajorVersion(), 2);
    EXPECT_EQ(manager->GenericCommandManager()->ManufacturerID(), 12);
    EXPECT_EQ(manager->GenericCommandManager()->DeviceTypeID(), 34);
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("MFR_ID")), "12");
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("MFR_DEVICE_TYP")), "34");
    EXPECT_EQ(states(main).first, 1);

    manager->DataSetState(4);
    manager->StorageState(1);
    EXPECT_FALSE(manager->SetDeviceType("<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\"/>"));
    EXPECT_EQ(manager->GetErrorMessage().rfind("ParameterManager\r\n", 0), 0u) << manager->GetErrorMessage();
    EXPECT_EQ(manager->deviceType()->manufacturerId(), 12) << "the device type stays";
    EXPECT_EQ(states(main), (std::pair<int32_t, int32_t>{1, 2}));
}

TEST_F(DeviceTypeAndParent, AnInstanceIsGenericByTheNameOrTheIdsOfItsDeviceType) {
    m_entries.entries("<CommonEntries Key=\"DeviceName\" Value=\"Meter\"/>\r\n");
    struct Case {
        const char* name;
        int32_t manufacturer;
        int32_t type;
        bool generic;
    };
    const Case cases[] = {
        {"DefaultHARTDevice", 38, 201, true}, {"Meter", 38, 201, true}, {"PT 200", 0, 0, true},
        {"PT 200", 0, 201, false},           {"meter", 38, 201, false},
    };
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.manufacturer) + "/" + std::to_string(c.type));
        const auto main =
            openIn("HART-" + std::to_string(++opened), deviceTypeDocument(deviceType(c.name, c.manufacturer, c.type)));
        EXPECT_EQ(parameters(main)->Generic(), c.generic);
    }
}

TEST_F(DeviceTypeAndParent, ASafetyModuleAsParentAddsTheReadOnlyModeToTheDataSet) {
    safetyModules("Other;Kestrin DTMs");
    openIn("MUX-1");
    const auto main = openIn("HART-1");
    const auto manager = parameters(main);
    EXPECT_FALSE(manager->VariablesOK(readOnlyModeDocument()));

    m_topology->parentNodes = parentsDocument({"MUX-1", "Gateway"});
    EXPECT_TRUE(manager->IsParentQX512());
    EXPECT_TRUE(manager->IsParentQX512());
    EXPECT_EQ(m_topology->parentQuestions, 2) << "a positive answer is asked again";
    EXPECT_EQ(m_topology->released, 2);
    EXPECT_TRUE(manager->VariablesOK(readOnlyModeDocument()));

    // The default data set of a later start carries the mode; the frame reads it as 0 or 1.
    manager->InitParameter(main->DtmKernel()->SystemTag(), main->DtmKernel()->FdtContainer(),
                           {main->DtmCommunicationKernels().front()}, main->DtmKernel()->UserMessageService(),
                           main->DtmKernel()->SchemaCache());
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("HART_READ_ONLY_MODE")), "0");
    manager->ApplyConfigData(readOnlyModeDocument());
    EXPECT_TRUE(manager->IsSILMode());
    EXPECT_NE(manager->GetParameters("", "").find("HART_READ_ONLY_MODE"), std::string::npos);
}

TEST_F(DeviceTypeAndParent, ANegativeAnswerIsKeptWhileTheCommunicationIsSet) {
    safetyModules("Kestrin DTMs ;kestrin dtms");
    openIn("MUX-1");
    const auto main = openIn("HART-1");
    const auto manager = parameters(main);
    m_topology->parentNodes = parentsDocument({"MUX-1"});
    EXPECT_FALSE(manager->IsParentQX512()) << "names compare exactly";
    EXPECT_FALSE(manager->IsParentQX512());
    EXPECT_EQ(m_topology->parentQuestions, 2) << "without the communication every call asks";

    ASSERT_TRUE(m_topology->SetCommunication("HART-1", std::make_shared<plinth::testing::NullChannel>()));
    EXPECT_FALSE(manager->IsParentQX512());
    EXPECT_FALSE(manager->IsParentQX512());
    EXPECT_FALSE(manager->IsParentQX512());
    EXPECT_EQ(m_topology->parentQuestions, 3) << "remembered while the communication is set";

    ASSERT_TRUE(main->ReleaseCommunication());
    EXPECT_FALSE(manager->IsParentQX512());
    EXPECT_EQ(m_topology->parentQuestions, 4);
}

TEST_F(DeviceTypeAndParent, WithoutAParentOrItsInformationTheLastAnswerStays) {
    safetyModules("Kestrin DTMs");
    openIn("MUX-1");
    const auto main = openIn("HART-1");
    const auto manager = parameters(main);
    m_topology->parentNodes = parentsDocument({"MUX-1"});
    ASSERT_TRUE(manager->IsParentQX512());
    for (const std::string& parents : {parentsDocument({}), parentsDocument({"NOT-OPEN"}), std::string("<FDT")}) {
        SCOPED_TRACE(parents);
        m_topology->parentNodes = parents;
        EXPECT_FALSE(manager->IsParentQX512());
        EXPECT_TRUE(manager->VariablesOK(readOnlyModeDocument())) << "the safety module found before counts";
    }
}

} // namespace
} // namespace PandevDtm::test
