// A value stored under definitions that have since changed its data type, its size or its table
// meets the new ones when the data set is opened again, when the definitions are reloaded in the
// same run and when an exported data set is imported: it goes to the device only as the new
// definitions describe it, converted where that is exact, and a value that cannot be converted
// stays in the data set, is named to the user and is never written.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "os/Files.h"

#include <optional>

namespace PandevDtm::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kKeptAside = "The data set holds values stored under other definitions; they are kept and "
                                   "not written to the device: ";

// One change of the default definitions: the text replaced.
struct Replacement {
    std::string from;
    std::string to;
};

std::string cmdParameter(const char* name, const char* type, const char* size, const char* table = "0") {
    return std::string("<CmdParameter fdt:id=\"") + name + "\" fdt:dataType=\"" + type + "\" size=\"" + size +
           "\" tableCode=\"" + table + "\"";
}

class DefinitionShape : public OnlineEngineTest {
protected:
    void SetUp() override {
        OnlineEngineTest::SetUp();
        m_wireDelayMs = 0;
        m_shipped = os::readFile(defaults());
        configure();
    }
    void TearDown() override {
        os::writeFile(defaults(), m_shipped);
        OnlineEngineTest::TearDown();
    }
    static std::filesystem::path defaults() { return root().path() / "XML" / "_DefaultHARTCommands.xml"; }
    void define(const std::vector<Replacement>& replacements) {
        std::string text = m_shipped;
        for (const auto& [from, to] : replacements) {
            ASSERT_NE(text.find(from), std::string::npos) << from;
            text = com::Replace(text, from, to);
        }
        os::writeFile(defaults(), text);
    }
    // The data of the last request of the command the channel took from the record's index on.
    std::optional<Bytes> sentData(int command, std::size_t from) const {
        std::optional<Bytes> data;
        const auto& record = m_channel->record();
        for (std::size_t i = from; i < record.size(); ++i) {
            if (record[i].kind != frame::ParentChannel::Request::Transaction || record[i].isAnswer ||
                !record[i].accepted)
                continue;
            fdt::HARTCommDocument document;
            EXPECT_TRUE(fdt::HARTCommXml().LoadXML(record[i].text, document));
            if (document.transactionRequest && document.transactionRequest->commandNumber == command)
                data = document.transactionRequest->data.value_or(Bytes{});
        }
        return data;
    }
    // The texts of the instance's messages to the user from the first on that begin with the text.
    std::vector<std::string> said(const std::string& begin, std::size_t first) const {
        std::vector<std::string> texts;
        const auto& messages = m_main->DtmKernel()->UserMessageService()->Messages();
        for (std::size_t i = first; i < messages.size(); ++i)
            if (messages[i].text.starts_with(begin))
                texts.push_back(messages[i].text.substr(begin.size()));
        return texts;
    }
    std::size_t messageCount() const { return m_main->DtmKernel()->UserMessageService()->Messages().size(); }
    // What the user was told from the log's line on: messages, errors and the ends.
    std::string told(std::size_t from) {
        std::string text;
        for (std::size_t i = from; i < logSize(); ++i)
            if (m_log.lines[i].starts_with("Message") || m_log.lines[i].starts_with("Error") ||
                m_log.lines[i].starts_with("Download finished"))
                text += m_log.lines[i] + "\n";
        return text;
    }

    std::string m_shipped;
};

// The definitions as a case stores its value under them and as they are afterwards; the command
// that writes the value, its bytes or nothing, and what the user is told of it.
struct Case {
    const char* what;
    std::vector<Replacement> before;
    std::vector<Replacement> after;
    // An entered value, stored before the change: name, value, its data type then.
    std::optional<std::tuple<const char*, com::Variant, fdt::Fdt_dataType>> entered;
    int command;
    std::optional<Bytes> sent;
    std::vector<std::string> keptAside;
    std::vector<std::string> undescribed = {};
    // A reload keeps the standard commands' own definitions: what it sends, when that differs.
    std::optional<std::optional<Bytes>> sentAfterReload = std::nullopt;
    // An import takes values of the data types of the DTM's variables alone: why it refuses.
    const char* importRefused = nullptr;
};

const Case kCases[] = {
    {"an unsigned that fits a wider field",
     {},
     {{cmdParameter("FINAL_ASSY_NUMBER", "unsigned", "3"), cmdParameter("FINAL_ASSY_NUMBER", "unsigned", "4")}},
     std::tuple{"FINAL_ASSY_NUMBER", com::Variant(int32_t{7}), fdt::fdt_unsigned},
     19,
     Bytes{0, 0, 0, 7},
     {}},
    {"an unsigned that a float holds exactly",
     {},
     {{cmdParameter("FINAL_ASSY_NUMBER", "unsigned", "3"), cmdParameter("FINAL_ASSY_NUMBER", "float", "4")}},
     std::tuple{"FINAL_ASSY_NUMBER", com::Variant(int32_t{7}), fdt::fdt_unsigned},
     19,
     Bytes{0x40, 0xE0, 0, 0},
     {},
     {},
     std::nullopt,
     "FINAL_ASSY_NUMBER: unsigned, the DTM's is float"},
    {"a float that no text is",
     {},
     {{cmdParameter("DAMP_VALUE", "float", "4"), cmdParameter("DAMP_VALUE", "ascii", "4")}},
     std::tuple{"DAMP_VALUE", com::Variant(12.5f), fdt::fdt_float},
     34,
     std::nullopt,
     {"DAMP_VALUE (stored as float 4, now ASCII 4)"},
     {},
     std::nullopt,
     "DAMP_VALUE: float, the DTM's is ascii"},
    {"a float that is no whole number of one byte",
     {},
     {{cmdParameter("DAMP_VALUE", "float", "4"), cmdParameter("DAMP_VALUE", "unsigned", "1")}},
     std::tuple{"DAMP_VALUE", com::Variant(12.5f), fdt::fdt_float},
     34,
     std::nullopt,
     {"DAMP_VALUE (stored as float 4, now unsigned 1)"},
     {},
     std::nullopt,
     "DAMP_VALUE: float, the DTM's is unsigned"},
    {"an ASCII text that packed ASCII holds",
     {{cmdParameter("MESSAGE", "packedAscii", "24"), cmdParameter("MESSAGE", "ascii", "8")}},
     {{cmdParameter("MESSAGE", "packedAscii", "24"), cmdParameter("MESSAGE", "packedAscii", "12")}},
     std::tuple{"MESSAGE", com::Variant("LINE 3"), fdt::fdt_ascii},
     17,
     // "LINE 3" and ten blanks, six bits a character.
     Bytes{0x30, 0x93, 0x85, 0x83, 0x38, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20},
     {},
     {},
     std::nullopt,
     "MESSAGE: ascii, the DTM's is packedAscii"},
    {"an ASCII text that packed ASCII cannot hold",
     {{cmdParameter("MESSAGE", "packedAscii", "24"), cmdParameter("MESSAGE", "ascii", "8")}},
     {{cmdParameter("MESSAGE", "packedAscii", "24"), cmdParameter("MESSAGE", "packedAscii", "12")}},
     std::tuple{"MESSAGE", com::Variant("line 3"), fdt::fdt_ascii},
     17,
     std::nullopt,
     {"MESSAGE (stored as ASCII 8, now packed ASCII 12)"},
     {},
     std::nullopt,
     "MESSAGE: ascii, the DTM's is packedAscii"},
    {"a text longer than the smaller field",
     {},
     {{cmdParameter("MESSAGE", "packedAscii", "24"), cmdParameter("MESSAGE", "packedAscii", "12")}},
     std::nullopt, // the device's "SIMULATED HART DEVICE", 21 characters
     17,
     std::nullopt,
     {"MESSAGE (stored as packed ASCII 24, now packed ASCII 12)"}},
    {"another table",
     {},
     {{cmdParameter("PV_UNITS", "byte", "1", "2"), cmdParameter("PV_UNITS", "byte", "1", "3")}},
     std::nullopt, // the device's 57
     44,
     Bytes{57},
     {}},
    {"the parameter removed",
     {},
     {{"<ParameterName name=\"FINAL_ASSY_NUMBER\"/>\n\t</CmdParameter>",
       "<ParameterName name=\"FINAL_ASSY_NUMBER_GONE\"/>\n\t</CmdParameter>"}},
     std::nullopt,
     19,
     std::nullopt,
     {},
     {"FINAL_ASSY_NUMBER"}},
    {"a parameter added beside it",
     {},
     {{"<ParameterName name=\"FINAL_ASSY_NUMBER\"/>\n\t\t</Request>",
       "<ParameterName name=\"FINAL_ASSY_NUMBER\"/><ParameterName name=\"ASSY_REVISION\"/>\n\t\t</Request>"},
      {cmdParameter("FINAL_ASSY_NUMBER", "unsigned", "3"),
       cmdParameter("ASSY_REVISION", "unsigned", "1") +
           " persistent=\"1\"><ParameterName name=\"ASSY_REVISION\"/></CmdParameter>\n\t" +
           cmdParameter("FINAL_ASSY_NUMBER", "unsigned", "3")}},
     std::tuple{"FINAL_ASSY_NUMBER", com::Variant(int32_t{7}), fdt::fdt_unsigned},
     19,
     std::nullopt,
     {},
     {},
     Bytes{0, 0, 7}},
};

enum class Road { Reopen, Reload, Import };

TEST_F(DefinitionShape, AStoredValueGoesOutOnlyAsTheNewDefinitionsDescribeIt) {
    for (const Road road : {Road::Reopen, Road::Reload, Road::Import}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (road == Road::Reopen   ? ", saved and opened again"
                                                : road == Road::Reload ? ", the definitions reloaded"
                                                                       : ", exported and imported"));
            define(c.before);
            connectDevice();
            ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
            waitUntilIdle();
            if (c.entered) {
                const auto& [name, value, type] = *c.entered;
                m_manager->ParameterListManager()->SetValueByName(name, value, type);
            }
            const auto from = logSize();
            // The messages of the instance the road ends in.
            std::size_t firstMessage = 0;
            switch (road) {
            case Road::Reopen:
                ASSERT_TRUE(m_frame->CloseDtm("HART-1"));
                define(c.after);
                connectDevice();
                break;
            case Road::Reload:
                firstMessage = messageCount();
                define(c.after);
                m_manager->ResetCommandDefinitions();
                break;
            case Road::Import: {
                const std::string exported = m_manager->Export();
                ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
                std::filesystem::remove(m_frame->store().fileOf("HART-1"));
                define(c.after);
                connectDevice();
                if (c.importRefused) {
                    // Refused whole: the new instance holds none of it and has nothing to write.
                    EXPECT_FALSE(m_manager->Import(exported));
                    EXPECT_NE(m_manager->GetErrorMessage().find(c.importRefused), std::string::npos)
                        << m_manager->GetErrorMessage();
                    EXPECT_FALSE(m_manager->ParameterListManager()->OriginOf(std::get<0>(*c.entered)).hasValue());
                    ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
                    std::filesystem::remove(m_frame->store().fileOf("HART-1"));
                    continue;
                }
                ASSERT_TRUE(m_manager->Import(exported)) << told(from);
                break;
            }
            }
            EXPECT_EQ(said(kKeptAside, firstMessage),
                      c.keptAside.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{com::Join(c.keptAside, ", ") + "."})
                << told(from);
            if (road == Road::Reopen) {
                EXPECT_EQ(said("The data set holds values the definitions no longer describe: ", firstMessage),
                          c.undescribed);
            }
            const auto sentFrom = m_channel->record().size();
            ASSERT_TRUE(invokeFunction("D1", 108));
            waitUntilIdle();
            EXPECT_EQ(sentData(c.command, sentFrom),
                      road == Road::Reload && c.sentAfterReload ? *c.sentAfterReload : c.sent)
                << told(from);
            EXPECT_EQ(linesWith("leaves the data of", from), 0) << told(from);
            ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
            std::filesystem::remove(m_frame->store().fileOf("HART-1"));
        }
    }
}

} // namespace
} // namespace PandevDtm::test
