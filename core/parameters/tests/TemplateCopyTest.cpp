// The first start copies the definition templates into a project folder that holds none yet.
#include "core/parameters/tests/InstalledDataSet.h"

#include "core/dtm/RegManagement.h"
#include "os/Files.h"
#include "os/MessageLoop.h"

namespace PandevDtm::test {
namespace {

namespace fs = std::filesystem;

class TemplateCopy : public InstalledDataSet {};

TEST_F(TemplateCopy, TheFirstStartCopiesEveryKindOfTemplateIntoAnEmptyProjectFolder) {
    const char* templates[] = {"12_34_app.xml", "12_34_CMD.XML", "12_34_dgn.xml"};
    for (const char* name : templates)
        root().write(fs::path("Templates") / name, std::string("template ") + name);
    m_entries.entries("<CommonEntries Key=\"TemplateInit\" Value=\"0\"/>\r\n");
    testenv::loop().sleep(1001);
    for (const char* name : templates)
        ASSERT_FALSE(os::fileExists(projectFolder() / name)) << name;

    open();

    for (const char* name : templates) {
        ASSERT_TRUE(os::fileExists(projectFolder() / name)) << name;
        EXPECT_EQ(readText(projectFolder() / name), std::string("template ") + name);
    }
    testenv::loop().sleep(1001);
    EXPECT_EQ(GetServiceEntry("TemplateInit"), "1");
}

} // namespace
} // namespace PandevDtm::test
