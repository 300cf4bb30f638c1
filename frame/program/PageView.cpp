#include "frame/program/PageView.h"

#include "frame/host/FdtFrame.h"
#include "frame/program/HostSession.h"
#include "frame/program/PageDriver.h"
#include "ui/ControlTreeText.h"
#include "ui/UserControl.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "os/SecretTexts.h"

#include "frame/device/SimulatedHartDevice.h"
#include "os/MessageLoop.h"

#include <charconv>
#include <iostream>
#include <map>
#include <sstream>

namespace frame {

PageView::PageView(HostSession& session, const PageJob& job) : m_session(session), m_job(job) {}

PageView::Outcome PageView::run() {
    // The set-up is the main job's; only the page is shown.
    m_session.setQuiet(true);
    m_session.open();
    m_session.upload();
    m_session.copyScreenFile();
    m_session.setQuiet(false);

    FdtFrame& frame = m_session.frame();
    if (!m_session.offersPage(m_job.functionId)) {
        m_session.printStep("page " + std::to_string(m_job.functionId));
        std::cerr << "pandev-frame: the DTM has no function " << m_job.functionId
                  << " (pandev-frame info lists its functions)\n";
        m_session.close();
        return Outcome::NoFunction;
    }
    const std::string dataSetBefore = m_job.dataSet ? m_session.dataSetLines() : std::string();
    // A function without a page of its own is the DTM's to carry out; the page it opens is shown.
    const std::string invokeId = m_session.carriedOutByDtm(m_job.functionId)
                                     ? frame.InvokeFunction(HostSession::kSystemTag, m_job.functionId)
                                     : frame.OpenPage(HostSession::kSystemTag, m_job.functionId);
    const auto page = std::dynamic_pointer_cast<ui::UserControl>(frame.Page(invokeId));
    if (page && m_job.size)
        page->Move(0, 0, m_job.size->first, m_job.size->second);
    m_session.settle(kSettleMs);
    m_session.printStep("page " + std::to_string(m_job.functionId));
    if (!page) {
        m_session.close();
        return Outcome::Failed;
    }

    if (m_job.ramp != 0)
        m_session.device().setPrimaryRamp(m_job.ramp);
    Outcome outcome = Outcome::Shown;
    PageDriver driver(frame, page);
    for (const PageStep& step : m_job.steps) {
        std::string error;
        if (step.kind == "data-set") {
            m_session.printDataSet();
            continue;
        }
        if (step.kind == "download") {
            // Stored first, as a frame keeps what was edited: the change marks go with the save.
            m_session.frame().SaveDtm(HostSession::kSystemTag);
            m_session.download();
            // As after every step: the DTM's going offline after the end is no state of the next.
            m_session.settle(kSettleMs);
            continue;
        }
        if (step.kind == "cycles") {
            if (!watchCycles(*page, step.text, error)) {
                std::cerr << "pandev-frame: " << error << '\n';
                outcome = Outcome::Failed;
                break;
            }
            continue;
        }
        if (!driver.run(step, error)) {
            std::cerr << "pandev-frame: " << error << '\n';
            outcome = Outcome::UnknownControl;
            break;
        }
        m_session.settle(kSettleMs);
        // A secret the page learnt (a join key typed into it) is never shown in the clear.
        m_session.printStep(os::SecretTexts::mask("--" + step.kind + (step.argument.empty() ? "" : " " + step.argument)));
        std::cout << driver.takeReport();
    }

    std::cout << "--- page ---\n" << os::SecretTexts::mask(ui::ControlTreeText(*page, {.geometry = m_job.geometry}));
    // A step may have closed the page already (Close on its bar); else the view closes it.
    const bool released = frame.Page(invokeId) ? frame.ClosePage(invokeId) : frame.pageClosed(invokeId).value_or(false);
    m_session.settle(kSettleMs);
    m_session.printStep("close page");
    if (m_job.dataSet)
        printDataSet(dataSetBefore);
    // A page that stays open with what it could not save keeps its DTM open (the frame said so);
    // closing the DTM would only put the page's question to the user again, and its refusal.
    const bool closed = frame.Page(invokeId) ? false : m_session.close();
    if (outcome != Outcome::Shown)
        return outcome;
    return released && closed ? Outcome::Shown : Outcome::Failed;
}

namespace {

// "  NAME = value" lines by name.
std::map<std::string, std::string> valuesOf(const std::string& lines) {
    std::map<std::string, std::string> values;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find(" = ");
        if (equals == std::string::npos)
            continue;
        const std::string name = com::Trim(line.substr(0, equals));
        std::string value = line.substr(equals + 3);
        // The version of the data set the listing was made from is no change of a value.
        if (name == "ZEB_VALUE_ORIGINS")
            if (const auto version = value.rfind(";v|"); version != std::string::npos)
                if (const auto end = value.find(';', version + 1); end != std::string::npos)
                    value.erase(version + 1, end - version);
        values[name] = std::move(value);
    }
    return values;
}

} // namespace

void PageView::printDataSet(const std::string& before) {
    const std::string now = m_session.dataSetLines();
    std::cout << "--- data set ---\n" << os::SecretTexts::mask(now) << "--- data set changes ---\n";
    const auto was = valuesOf(before);
    const auto is = valuesOf(now);
    std::string changes;
    for (const auto& [name, value] : is) {
        const auto old = was.find(name);
        if (old == was.end())
            changes += "  " + name + ": (none) -> " + value + "\n";
        else if (old->second != value)
            changes += "  " + name + ": " + old->second + " -> " + value + "\n";
    }
    for (const auto& [name, value] : was)
        if (!is.contains(name))
            changes += "  " + name + ": " + value + " -> (none)\n";
    std::cout << os::SecretTexts::mask(changes.empty() ? "  none\n" : changes);
}

bool PageView::watchCycles(const ui::UserControl& page, const std::string& count, std::string& error) {
    int cycles = 0;
    const auto [end, failed] = std::from_chars(count.data(), count.data() + count.size(), cycles);
    if (failed != std::errc() || end != count.data() + count.size() || cycles < 1) {
        error = "--cycles takes a whole number above 0: " + count;
        return false;
    }
    auto& loop = os::MessageLoop::current();
    SimulatedHartDevice& device = m_session.device();
    // The page's own cyclic command: 3 for an observation, 2 for the diagnosis page's cyclic read.
    std::optional<int> command;
    if (!loop.waitUntil([&] { return (command = m_session.cyclicCommand()).has_value(); }, kSettleMs)) {
        error = "the page read nothing cyclically within " + std::to_string(kSettleMs) + " ms";
        return false;
    }
    // Counted from the start: the device may answer the next request before the page shows the
    // last one.
    const int64_t start = device.answersTo(*command);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const int64_t target = start + cycle;
        if (!loop.waitUntil([&] { return device.answersTo(*command) >= target; }, kSettleMs)) {
            error = "the device was not asked for command " + std::to_string(*command) + " within " +
                    std::to_string(kSettleMs) + " ms";
            return false;
        }
        // The core sends its next request only once it has dealt with the answer (the page
        // was told of the changed values by then).
        const int64_t seen = device.requestsSeen();
        loop.waitUntil([&] { return device.requestsSeen() > seen; }, kSettleMs);
        loop.doEvents();
        m_session.printStep("--cycles " + std::to_string(cycle) + " of " + count);
        std::cout << os::SecretTexts::mask(ui::ControlTreeText(page, {.geometry = m_job.geometry}));
    }
    return true;
}

} // namespace frame
