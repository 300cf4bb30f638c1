// Two frames that are clients of one project, each hosting the DTM of one tag: the stand-in frame
// passes one client's change of the data set on to the other's DTM. A document one frame fetched
// before the other's change, handed back, changes only what that frame changed in it.
#include "core/parameters/tests/InstalledDataSet.h"
#include "core/parameters/tests/OnlineEngineTest.h"

#include "com/Conversions.h"
#include "fdt/StringData.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "fdt/VariableList.h"

#include <filesystem>
#include <map>

namespace PandevDtm::test {
namespace {

// The document with the text variable of that name holding another text.
std::string withText(const std::string& document, const std::string& name, const std::string& text) {
    std::shared_ptr<fdt::DtmParameterDocument> parsed;
    EXPECT_TRUE(fdt::DtmParameterConverter().Read(document, parsed));
    if (!parsed)
        return document;
    for (const auto& variable : *parsed->DtmParameter()->Variables()->DtmVariables())
        if (variable->name() == name)
            variable->Value()->XML_Variant()->StringData()->setText(text);
    std::string changed;
    EXPECT_TRUE(fdt::DtmParameterConverter().Write(parsed, changed));
    return changed;
}

class TwoClients : public InstalledDataSet {
protected:
    static std::string textOf(const std::shared_ptr<Main>& main, const char* name) {
        return com::CStr(offline(main)->GetValueByName(name));
    }
    // The notices of the frame from the mark on that contain the text.
    static int noticesWith(const frame::FdtFrame& frame, uint64_t mark, const std::string& text) {
        int count = 0;
        for (auto at = frame.keptSince(mark); at < frame.notices().size(); ++at)
            count += frame.notices()[at].find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

// Frame B fetched its document; frame A changed the message, which reached B's data set. B's
// document handed back with its descriptor edited keeps A's message: the old one in it is no
// change of B's. When B changed the message in it too, B's word is the later: it is taken, and B
// is told whose value it replaced.
TEST_F(TwoClients, ADocumentHandedBackChangesOnlyWhatItsFrameChanged) {
    const auto frameA = frameOf(4);
    const auto& frameB = m_frame;
    const auto a = open(frameA, "HART-1");
    const auto b = open(frameB, "HART-1");
    ASSERT_TRUE(frameA->SetParameterText("HART-1", "MESSAGE", "FIRST MESSAGE"));
    ASSERT_EQ(textOf(b, "MESSAGE"), "FIRST MESSAGE") << "A's change reaches B";
    const std::string fetched = frameB->GetParameters("HART-1");

    ASSERT_TRUE(frameA->SetParameterText("HART-1", "MESSAGE", "OTHER CLIENT"));
    ASSERT_EQ(textOf(b, "MESSAGE"), "OTHER CLIENT");
    uint64_t mark = frameB->noticed();
    EXPECT_TRUE(frameB->SetParameters("HART-1", withText(fetched, "DESCRIPTOR", "B DESCRIPTOR")));
    EXPECT_EQ(textOf(b, "MESSAGE"), "OTHER CLIENT") << "B's old message is no change of B's";
    EXPECT_EQ(textOf(b, "DESCRIPTOR"), "B DESCRIPTOR");
    EXPECT_EQ(noticesWith(*frameB, mark, "changed since the frame read it"), 0);
    EXPECT_EQ(textOf(a, "DESCRIPTOR"), "B DESCRIPTOR") << "B's change reaches A";
    EXPECT_EQ(textOf(a, "MESSAGE"), "OTHER CLIENT");

    mark = frameB->noticed();
    const std::string edited = withText(fetched, "DESCRIPTOR", "B DESCRIPTOR");
    EXPECT_TRUE(frameB->SetParameters("HART-1", withText(edited, "MESSAGE", "FRAME B")));
    EXPECT_EQ(textOf(b, "MESSAGE"), "FRAME B");
    EXPECT_EQ(noticesWith(*frameB, mark,
                          "The data set changed since the frame read it, and the document handed back changes the "
                          "same values; the document's values were taken: MESSAGE: \"OTHER CLIENT\" -> \"FRAME B\"."),
              1);
    EXPECT_EQ(textOf(b, "DESCRIPTOR"), "B DESCRIPTOR");
    EXPECT_EQ(textOf(a, "MESSAGE"), "FRAME B") << "B's change reaches A";
}

// The frame's document with each named variable holding another value (a text or a number).
std::string withValues(const std::string& document, const std::map<std::string, com::Variant>& values);

// A frame that holds an FDT float as a single hands the damping back in the single's shortest
// text ("0.1" where the DTM handed 0.10000000149011612): that is the value it was handed, no change
// of the frame's, and another client's damping given since stays. Another value is a change.
TEST_F(TwoClients, ASingleHandedBackInItsShortestTextIsTheValueItWasHanded) {
    const auto frameA = frameOf(4);
    const auto& frameB = m_frame;
    const auto a = open(frameA, "HART-1");
    const auto b = open(frameB, "HART-1");
    ASSERT_TRUE(offline(b)->SetValueByName("DAMP_VALUE", com::Variant(0.1f), fdt::fdt_float).empty());
    const std::string fetched = frameB->GetParameters("HART-1");
    ASSERT_NE(fetched.find("0.10000000149011612"), std::string::npos) << "handed as the single's double";
    ASSERT_TRUE(offline(a)->SetValueByName("DAMP_VALUE", com::Variant(2.0f), fdt::fdt_float).empty());
    ASSERT_EQ(com::CDbl(offline(b)->GetValueByName("DAMP_VALUE")), 2.0) << "A's change reaches B";

    const uint64_t mark = frameB->noticed();
    const std::string asSingle = withValues(fetched, {{"DAMP_VALUE", com::Variant(0.1)}});
    ASSERT_NE(asSingle.find("\"0.1\""), std::string::npos) << asSingle;
    EXPECT_TRUE(frameB->SetParameters("HART-1", withText(asSingle, "DESCRIPTOR", "B DESCRIPTOR")));
    EXPECT_EQ(com::CDbl(offline(b)->GetValueByName("DAMP_VALUE")), 2.0);
    EXPECT_EQ(textOf(b, "DESCRIPTOR"), "B DESCRIPTOR");
    EXPECT_EQ(noticesWith(*frameB, mark, "DAMP_VALUE"), 0);

    EXPECT_TRUE(frameB->SetParameters("HART-1", withValues(fetched, {{"DAMP_VALUE", com::Variant(0.2)}})));
    EXPECT_NEAR(com::CDbl(offline(b)->GetValueByName("DAMP_VALUE")), 0.2, 1e-6) << "a change";
}

std::string withValues(const std::string& document, const std::map<std::string, com::Variant>& values) {
    std::shared_ptr<fdt::DtmParameterDocument> parsed;
    EXPECT_TRUE(fdt::DtmParameterConverter().Read(document, parsed));
    if (!parsed)
        return document;
    for (const auto& variable : *parsed->DtmParameter()->Variables()->DtmVariables())
        if (const auto found = values.find(variable->name()); found != values.end())
            SetVariableValue(variable, found->second);
    std::string changed;
    EXPECT_TRUE(fdt::DtmParameterConverter().Write(parsed, changed));
    return changed;
}

// Two frames on one project in front of one device: frame B holds a document of its DTM's data set
// (from GetParameters, or from the export when it never asked), another client (frame A) or an
// upload changes the data set meanwhile, and B hands its document back with its user's edits.
class TwoClientsOnline : public OnlineEngineTest {
protected:
    static frame::SimulatedHartProfile firstDevice() {
        frame::SimulatedHartProfile profile;
        profile.damping = 2.5f;
        profile.transferFunction = 2;
        return profile;
    }
    // What the device holds once it was changed by hand: what the next upload brings.
    void changeDevice() {
        auto& profile = device().profile();
        profile.message = "DEVICE NEW MESSAGE";
        profile.descriptor = "DEVICE DESC";
        profile.longTag = "SAME LONG TAG";
        profile.damping = 7.5f;
        profile.transferFunction = 1;
    }
    void closeBoth(const std::shared_ptr<frame::FdtFrame>& other) {
        ASSERT_TRUE(other->CloseDtm("HART-1", false));
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
};

// Every combination of whether the data set held the values when the document was handed, what
// changed them since (another client, an upload, nothing), and how often B asked for the data set
// (once, again in between, never: its document is the export), with B's edits of four kinds at once:
// a typed message, a transfer function of 0 (Linear), a blank descriptor, and the long tag the other
// side gave too. Exactly B's changes and the other side's (the damping) are held, each value both
// changed is named once, and a value both gave alike is not named.
TEST_F(TwoClientsOnline, AHandedBackDocumentHoldsExactlyItsSendersChangesAndKeepsEveryOtherChange) {
    configure();
    enum class Since { OtherClient, Upload, Nothing };
    enum class Asked { Once, AgainBetween, Never };
    for (const bool held : {true, false}) {
        for (const Since since : {Since::OtherClient, Since::Upload, Since::Nothing}) {
            for (const Asked asked : {Asked::Once, Asked::AgainBetween, Asked::Never}) {
                SCOPED_TRACE(std::string(held ? "values held" : "no values held") + ", " +
                             (since == Since::OtherClient ? "another client's change"
                              : since == Since::Upload    ? "an upload"
                                                          : "nothing") +
                             " since, " +
                             (asked == Asked::Once           ? "one GetParameters"
                              : asked == Asked::AgainBetween ? "a second GetParameters between"
                                                             : "no GetParameters (the export)"));
                connectDevice(firstDevice());
                const auto frameA = frameOf(4);
                const auto a = open(frameA, "HART-1");
                ASSERT_TRUE(a);
                if (held) {
                    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
                    waitUntilIdle();
                }
                const auto offline = m_manager->ParameterListManager();
                const std::string dampingHanded = com::CStr(offline->GetValueByName("DAMP_VALUE"));
                const std::string handed = asked == Asked::Never
                                               ? com::Split(m_manager->Export(), "<<@@IE@@>>").at(5)
                                               : m_frame->GetParameters("HART-1");
                if (since == Since::OtherClient) {
                    ASSERT_TRUE(frameA->SetParameters(
                        "HART-1", withValues(frameA->GetParameters("HART-1"),
                                             {{"MESSAGE", com::Variant("OTHER CLIENT")},
                                              {"DESCRIPTOR", com::Variant("OTHER DESC")},
                                              {"LONG_TAG", com::Variant("SAME LONG TAG")},
                                              {"XFER_FNCT_CODE", com::Variant(int16_t{1})},
                                              {"DAMP_VALUE", com::Variant(7.5f)}})));
                    ASSERT_EQ(com::CStr(offline->GetValueByName("MESSAGE")), "OTHER CLIENT") << "A's change reaches B";
                } else if (since == Since::Upload) {
                    changeDevice();
                    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
                    waitUntilIdle();
                    ASSERT_EQ(com::CStr(offline->GetValueByName("MESSAGE")), "DEVICE NEW MESSAGE");
                }
                if (asked == Asked::AgainBetween)
                    m_frame->GetParameters("HART-1");
                const uint64_t mark = m_frame->noticed();
                ASSERT_TRUE(m_frame->SetParameters(
                    "HART-1", withValues(handed, {{"MESSAGE", com::Variant("FRAME B TYPED")},
                                                  {"DESCRIPTOR", com::Variant("")},
                                                  {"LONG_TAG", com::Variant("SAME LONG TAG")},
                                                  {"XFER_FNCT_CODE", com::Variant(int16_t{0})}})))
                    << m_manager->GetErrorMessage();

                // B's changes, whatever they look like, are held as entered.
                EXPECT_EQ(com::CStr(offline->GetValueByName("MESSAGE")), "FRAME B TYPED");
                EXPECT_EQ(com::Trim(com::CStr(offline->GetValueByName("DESCRIPTOR"))), "");
                EXPECT_EQ(com::CLng(offline->GetValueByName("XFER_FNCT_CODE")), 0);
                EXPECT_EQ(com::CStr(offline->GetValueByName("LONG_TAG")), "SAME LONG TAG");
                for (const char* name : {"MESSAGE", "DESCRIPTOR", "XFER_FNCT_CODE"}) {
                    EXPECT_EQ(offline->OriginOf(name).kind, ValueOrigin::Entered) << name;
                }
                // The other side's change B did not make stays.
                if (since == Since::Nothing) {
                    EXPECT_EQ(com::CStr(offline->GetValueByName("DAMP_VALUE")), dampingHanded);
                    EXPECT_EQ(offline->OriginOf("DAMP_VALUE").hasValue(), held);
                } else {
                    EXPECT_EQ(com::CDbl(offline->GetValueByName("DAMP_VALUE")), 7.5);
                }
                // Each value both changed is named once; one both gave alike, and one B left, are not.
                std::vector<std::string> named;
                for (auto at = m_frame->keptSince(mark); at < m_frame->notices().size(); ++at)
                    if (m_frame->notices()[at].find("changed since the frame read it") != std::string::npos)
                        named.push_back(m_frame->notices()[at]);
                ASSERT_EQ(named.size(), since == Since::Nothing ? 0u : 1u) << com::Join(named, "\n");
                if (!named.empty()) {
                    for (const char* name : {"MESSAGE: ", "DESCRIPTOR: ", "XFER_FNCT_CODE: "}) {
                        EXPECT_EQ(com::Split(named.front(), name).size(), 2u) << name << " in " << named.front();
                    }
                    EXPECT_EQ(named.front().find("LONG_TAG"), std::string::npos) << named.front();
                    EXPECT_EQ(named.front().find("DAMP_VALUE"), std::string::npos) << named.front();
                }
                closeBoth(frameA);
            }
        }
    }
}

} // namespace
} // namespace PandevDtm::test
