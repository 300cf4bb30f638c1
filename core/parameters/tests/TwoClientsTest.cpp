// Two frames that are clients of one project, each hosting the DTM of one tag: the stand-in frame
// passes one client's change of the data set on to the other's DTM. A document one frame fetched
// before the other's change, handed back, changes only what that frame changed in it.
#include "core/parameters/tests/InstalledDataSet.h"

#include "com/Conversions.h"
#include "fdt/StringData.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "fdt/VariableList.h"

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

} // namespace
} // namespace PandevDtm::test
