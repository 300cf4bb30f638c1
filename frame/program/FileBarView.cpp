/*
 * Drives the file bar through a list of steps and prints what passes between the bar and its host.
 * The session is opened and uploaded first, because the bar is initialised with objects of the
 * running DTM. The bar's events reach the host control, which logs them as text and holds a single
 * document: a load or import replaces it, a save sends it back through the bar. After a step that
 * succeeds, the view empties the host's log and the driver's report, so their text stands under
 * the step that caused it.
 */
#include "frame/program/FileBarView.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "core/dtm/Main.h"
#include "fdt/DtmDeviceType.h"
#include "frame/host/FdtFrame.h"
#include "frame/program/HostSession.h"
#include "frame/program/PageDriver.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/ControlTreeText.h"
#include "ui/UserControl.h"
#include "xml/SchemaCache.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <iostream>
#include <memory>

namespace frame {

namespace {

// The stand-in editor: it owns the bar, keeps the last loaded text as its document and writes
// it when the bar asks it to save.
class FileBarHost : public ui::UserControl {
public:
    std::string typeName() const override { return "FileBarHost"; }

    // Kept apart from construction, because shared_from_this needs a shared_ptr that already owns
    // the object. It must run before bar(), save or release are of use, since it sets m_bar.
    void place() {
        m_bar = add<DataSetPorter::LoadSaveControl>("LoadSaveControl1");
        Move(0, 0, DataSetPorter::LoadSaveControl::kDesignWidth, DataSetPorter::LoadSaveControl::kDesignHeight);
        // The host owns the bar, so a strong pointer in the bar's handlers would close a cycle and
        // keep both alive.
        std::weak_ptr<FileBarHost> weak = std::static_pointer_cast<FileBarHost>(shared_from_this());
        // The handlers get their arguments as references they could change; this host only reads
        // and logs them.
        m_connections.push_back(m_bar->LoadButtonClick.connect([weak](std::string& path, std::string& text) {
            if (auto host = weak.lock())
                host->took("LoadButtonClick", path, text);
        }));
        m_connections.push_back(m_bar->ImportButtonClick.connect([weak](std::string& path, std::string& text) {
            if (auto host = weak.lock())
                host->took("ImportButtonClick", path, text);
        }));
        m_connections.push_back(m_bar->SaveButtonClick.connect([weak](std::string& path) {
            if (auto host = weak.lock())
                host->save(path);
        }));
        m_connections.push_back(m_bar->MfrIdChanged.connect([weak](int16_t& id) {
            if (auto host = weak.lock())
                host->m_events += "MfrIdChanged(" + std::to_string(id) + ")\n";
        }));
        m_connections.push_back(m_bar->DeviceTypeChanged.connect([weak](int16_t& code) {
            if (auto host = weak.lock())
                host->m_events += "DeviceTypeChanged(" + std::to_string(code) + ")\n";
        }));
    }

    const std::shared_ptr<DataSetPorter::LoadSaveControl>& bar() const { return m_bar; }
    // How many of the bar's saves the editor wrote.
    int written() const { return m_written; }
    std::string takeEvents() { return std::exchange(m_events, {}); }
    // The connections are dropped before the bar's release, so the release adds nothing to the
    // event log.
    void release() {
        m_connections.clear();
        m_bar->LoadSave_Release();
    }

private:
    void took(const std::string& event, const std::string& path, const std::string& text) {
        m_events += event + "(" + os::nativePath(path).string() + ", " + std::to_string(text.size()) + " bytes)\n";
        m_document = text;
    }
    void save(const std::string& path) {
        m_events += "SaveButtonClick(" + os::nativePath(path).string() + ")\n";
        m_bar->SetSaveXmlFileName(path);
        // The bar gets a copy, so m_document stays as it was loaded whatever the call does to its
        // argument.
        std::string text = m_document;
        const bool saved = m_bar->SaveXmlFile(text);
        // Only a save that succeeded counts. run compares the count before and after a step to
        // tell whether the step wrote.
        m_events += std::string("SaveXmlFile: ") + (saved ? "True" : "False") + "\n";
        if (saved)
            ++m_written;
    }

    std::shared_ptr<DataSetPorter::LoadSaveControl> m_bar;
    std::string m_document = FileBarView::kEmptyDocument;
    std::string m_events;
    std::vector<com::Connection> m_connections;
    int m_written = 0;
};

// A step that asks the bar to save: the editor's save, or a press of the Save button.
bool asksToSave(const PageStep& step) {
    return step.kind == "save" || (step.kind == "press" && com::equalsNoCase(step.text, "Save"));
}

} // namespace

FileBarView::FileBarView(HostSession& session, const FileBarJob& job) : m_session(session), m_job(job) {}

bool FileBarView::run() {
    m_session.setQuiet(true);
    m_session.open();
    m_session.upload();
    m_session.setQuiet(false);

    // The ternary lets one check cover a missing main object and a missing kernel, so main is used
    // without a further test below.
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_session.frame().Dtm(HostSession::kSystemTag));
    const auto kernel = com::required(main ? main->DtmKernel() : nullptr, "pandev-frame", "the DTM has no kernel");
    const auto deviceType = main->DeviceType();
    const auto host = std::make_shared<FileBarHost>();
    host->place();
    const auto& bar = host->bar();
    bar->setEditSuffix(m_job.kind);
    // With 0 the setter is not called and the bar keeps the version it started with.
    if (m_job.major != 0)
        bar->setXmlMajorversion(m_job.major);
    // Without a device type both ids are passed as 0.
    bar->LoadSave_Initialize(kernel->ResourceServer(), kernel->UserMessageService(), main->ProjectRelatedPath(),
                             std::make_shared<xml::SchemaCache>(),
                             static_cast<int16_t>(deviceType ? deviceType->manufacturerId() : 0),
                             static_cast<int16_t>(deviceType ? deviceType->deviceTypeId() : 0));
    m_session.printStep("filebar " + m_job.kind);
    std::cout << host->takeEvents();

    bool done = true;
    // A save the bar refused (its name check, a held or changed file, a failed write) or the user
    // declined was told by the bar; the run says it in its exit code.
    bool refused = false;
    PageDriver driver(m_session.frame(), host);
    // A step that fails ends the loop but not the run: the bar and its folder are still printed
    // and the DTM is still closed.
    for (const PageStep& step : m_job.steps) {
        std::string error;
        const int writtenBefore = host->written();
        if (!driver.run(step, error)) {
            std::cerr << "pandev-frame: " << error << '\n';
            done = false;
            break;
        }
        // If the count was 1 before a save step and is 1 after it, nothing was written. The run
        // remembers this and goes on with the next step.
        if (asksToSave(step) && host->written() == writtenBefore)
            refused = true;
        m_session.printStep("--" + step.kind + (step.argument.empty() ? "" : " " + step.argument));
        std::cout << host->takeEvents() << driver.takeReport();
    }

    std::cout << "--- file bar ---\n" << ui::ControlTreeText(*bar);
    // The panels are counted from 1.
    for (long i = 1; i <= 2; ++i)
        std::cout << "Panel " << i << ": " << bar->StatusBar1->Panels()->Item(i)->text() << '\n';
    std::cout << "--- folder " << os::nativePath(bar->folder()).string() << " ---\n";
    for (const auto& file : os::filesOfFolder(os::nativePath(bar->folder())))
        std::cout << file.filename().string() << '\n';
    // The bar was given services of the DTM's kernel, so it is released before the session closes
    // the DTM.
    host->release();
    m_session.printStep("release");
    // close stands first so that the short circuit cannot skip it: the DTM is closed even when a
    // step failed or a save was refused.
    return m_session.close() && done && !refused;
}

} // namespace frame
