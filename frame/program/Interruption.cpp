#include "frame/program/Interruption.h"

#include "frame/program/ProjectFolder.h"
#include "os/InterruptionCheck.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace frame {

namespace {

// A closed terminal (SIGHUP) ends a run as a request to end it does.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Shells report a program a signal ended with this plus the signal's number.
constexpr int kSignalExitBase = 128;

volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_previous[std::size(kSignals)];

extern "C" void noteSignal(int number) { g_signal = number; }

} // namespace

Interruption::Interruption(std::function<void()> beforeExit) : m_beforeExit(std::move(beforeExit)) {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on: the loop's timer finds the signal.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    m_timer = os::MessageLoop::current().startTimer(
        kPollMs, [this] { check(); }, true);
    // A wait that may not run the loop (a change of a shared file waiting for its lock) looks
    // for the signal between its tries itself.
    os::InterruptionCheck::install([this] { check(); });
}

Interruption::~Interruption() {
    os::InterruptionCheck::install({});
    os::MessageLoop::current().cancel(m_timer);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
}

int Interruption::signal() const { return g_signal; }

int Interruption::exitCode() const {
    const int number = g_signal;
    return number == 0 ? 0 : kSignalExitBase + number;
}

std::string Interruption::words(const std::vector<std::filesystem::path>& saved) {
    if (saved.empty())
        return "pandev-frame: interrupted; nothing of this run was saved";
    std::string said = "pandev-frame: interrupted; saved before the end:";
    for (std::size_t i = 0; i < saved.size(); ++i)
        said += (i == 0 ? " " : ", ") + saved[i].string();
    return said;
}

std::string Interruption::wordsOfRun() { return words(ProjectFolder::savedByThisRun()); }

void Interruption::endOfRun(std::ostream& said) {
    ProjectFolder::removeLive();
    said << wordsOfRun() << '\n';
}

void Interruption::check() {
    if (g_signal == 0)
        return;
    if (m_beforeExit)
        m_beforeExit();
    // The stack below holds the DTM in the middle of its work: nothing of it may run on.
    std::_Exit(exitCode());
}

} // namespace frame
