/*
 * Wraps each GoogleTest test in a scope object that saves process-wide state in its members,
 * changes it in its constructor and undoes it in its destructor. A listener added in main makes
 * the scope before the test and destroys it afterwards; the free functions reach it through one
 * static pointer. Errors from posted calls arrive through the loop's unhandled-error handler and
 * are matched against the numbers the test announced; numbers left over are reported just before
 * the scope goes.
 */
#include "testenv/TestEnvironment.h"

#include "com/ClassRegistry.h"
#include "com/Date.h"
#include "com/Error.h"
#include "os/Environment.h"
#include "os/InterruptionCheck.h"
#include "os/Locale.h"
#include "os/ReplacedFiles.h"
#include "os/ManualClockScope.h"
#include "os/MessageLoop.h"
#include "os/SecretTexts.h"
#include "os/WriteFaults.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace testenv {

namespace {

// The process environment at one moment, to be put back.
class EnvironmentSnapshot {
public:
    EnvironmentSnapshot() : m_variables(current()) {}

    // Works from the difference to the snapshot: names it lacks are removed, then missing or
    // changed ones are set again. Variables that still have their old value are not written.
    void restore() const {
        const auto now = current();
        for (const auto& [name, value] : now) {
            if (!m_variables.contains(name))
                os::unsetEnv(name);
        }
        for (const auto& [name, value] : m_variables) {
            const auto it = now.find(name);
            if (it == now.end() || it->second != value)
                os::setEnv(name, value);
        }
        tzset(); // a test may have changed TZ
    }

private:
    static std::map<std::string, std::string> current() {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            const auto equals = text.find('=');
            // Entries without a name are left out, as they could not be set or unset by one. The
            // first '=' splits, so A=b=c gives A the value b=c.
            if (equals == std::string_view::npos || equals == 0)
                continue;
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
        return variables;
    }

    std::map<std::string, std::string> m_variables;
};

// A function-local static is built on first use, so a reset registered from another source file's
// static initializer finds the list ready, whatever the initialization order.
std::vector<std::function<void()>>& libraryResets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

// Everything one test runs in: made when the test starts, undone when it ends.
class TestScope {
public:
    TestScope() {
        // m_environment was captured before this body runs, so these three settings are undone
        // together with the test's own.
        os::setEnv("PANDEV_PROGRAM_FOLDER", PANDEV_TEST_PROGRAM_FOLDER);
        os::setEnv("PANDEV_REGISTRY_DIR", registryFolder().string());
        os::setEnv("XDG_STATE_HOME", (m_folder.path() / "state").string());
        os::Locale::current().reset();
        m_clock.emplace();
        m_loop.setUnhandledErrorHandler(
            [this](const com::Error& error, const std::string& report) { onUnhandledError(error, report); });
    }

    // The members outlive this body, so m_folder deletes its files only afterwards. The handler
    // goes first because the one set by the constructor captures this.
    ~TestScope() {
        m_loop.setUnhandledErrorHandler(m_previousHandler);
        m_clock.reset(); // drops the calls still pending, and what they hold, first
        os::Locale::current().reset();
        com::Date::setNowSource(m_nowSource);
        com::ClassRegistry::instance() = m_registry;
        xml::SchemaCache::forgetCompiledSchemas();
        os::Debugger::forgetLinesWrittenOnce();
        os::SecretTexts::clear();
        os::WriteFaults::clear();
        os::InterruptionCheck::install({});
        os::ReplacedFiles::clear();
        for (const auto& reset : libraryResets())
            reset();
        // Comes after the library resets, which therefore still see the test's variables.
        m_environment.restore();
        std::error_code ignored;
        // Leaves the temporary folder before m_folder removes it. The error_code overload is used
        // because an exception leaving a destructor would end the program.
        std::filesystem::current_path(m_workingFolder, ignored);
    }

    TestScope(const TestScope&) = delete;
    TestScope& operator=(const TestScope&) = delete;

    // Fails the test for each expected error that never came.
    void finish() {
        for (const long number : m_expectedErrors)
            ADD_FAILURE() << "A posted call was expected to raise error " << number << "; none did";
        m_expectedErrors.clear();
    }

    os::MessageLoop& loop() { return m_loop; }
    os::ManualClock& clock() { return m_clock->clock(); }
    os::Debugger::Capture& debugger() { return m_debugger; }
    const os::testing::TempFolder& folder() const { return m_folder; }
    std::filesystem::path registryFolder() const { return m_folder.path() / "registry"; }
    void expectUnhandledError(long number) { m_expectedErrors.push_back(number); }

private:
    void onUnhandledError(const com::Error& error, const std::string& report) {
        os::Debugger::output(report); // as a program reports it, so the test can read it
        // One raised error uses up one expectation: with 438 announced twice and raised once, one
        // entry stays for finish() to report.
        const auto expected = std::find(m_expectedErrors.begin(), m_expectedErrors.end(), error.number());
        if (expected != m_expectedErrors.end()) {
            m_expectedErrors.erase(expected);
            return;
        }
        ADD_FAILURE() << "A posted call raised an error that nothing trapped: " << report << " (error "
                      << error.number() << "; a test that expects it calls testenv::expectUnhandledError first)";
    }

    // The loop exists before the now source is saved: making it installs the source that
    // reads its clock.
    os::MessageLoop& m_loop = os::MessageLoop::current();
    const std::function<com::Date()> m_nowSource = com::Date::nowSource();
    const com::ClassRegistry m_registry = com::ClassRegistry::instance();
    const EnvironmentSnapshot m_environment;
    const std::filesystem::path m_workingFolder = std::filesystem::current_path();
    const os::testing::TempFolder m_folder;
    const os::MessageLoop::UnhandledErrorHandler m_previousHandler = m_loop.unhandledErrorHandler();
    // Optional, so that the constructor can start it after the variables and locale are set, and
    // the destructor can end it before the other state is put back.
    std::optional<os::ManualClockScope> m_clock;
    os::Debugger::Capture m_debugger;
    std::vector<long> m_expectedErrors;
};

std::unique_ptr<TestScope>& currentScope() {
    static std::unique_ptr<TestScope> scope;
    return scope;
}

TestScope& scope() {
    auto& current = currentScope();
    if (!current) {
        std::fputs("testenv: the test environment is used outside a test\n", stderr);
        std::abort();
    }
    return *current;
}

class ScopePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { currentScope() = std::make_unique<TestScope>(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Has to come before the reset, since finish() reads the scope's list. GoogleTest still
        // counts a failure added here towards the test that is ending.
        currentScope()->finish();
        currentScope().reset();
    }
};

} // namespace

os::MessageLoop& loop() { return scope().loop(); }
os::ManualClock& clock() { return scope().clock(); }
os::Debugger::Capture& debugger() { return scope().debugger(); }
const os::testing::TempFolder& folder() { return scope().folder(); }
std::filesystem::path registryFolder() { return scope().registryFolder(); }

void setProgramFolder(const std::filesystem::path& folder) {
    // Called for its check: outside a test it aborts, as no scope would be there to restore the
    // variable.
    scope(); // put back when the test ends
    os::setEnv("PANDEV_PROGRAM_FOLDER", folder.string());
}

void expectUnhandledError(long number) { scope().expectUnhandledError(number); }

// The returned value lets a namespace-scope constant be initialized by this call, which makes the
// registration run at start-up. Resets stay for the whole run and are called in the order they
// were added.
bool resetAfterEachTest(std::function<void()> reset) {
    libraryResets().push_back(std::move(reset));
    return true;
}

} // namespace testenv

// The main of every test program: GoogleTest, with each test inside the environment.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns its listeners.
    ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<testenv::ScopePerTest>().release());
    // GoogleTest passes end events to listeners in reverse order, so the appended one adds its
    // failures before the default printer reports the test's result.
    return RUN_ALL_TESTS();
}
