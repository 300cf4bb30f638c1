#pragma once

// The objects a benchmark program makes on first use and lets go of from main, before the
// benchmark library shuts down: what they count at their end may live in process-wide statics.

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

namespace bench {

// One object of the program, made on first use and ended by end().
template <class T>
class ProgramObject {
public:
    T& get()
    {
        if (!m_held)
            m_held.emplace();
        return *m_held;
    }
    void end() { m_held.reset(); }

private:
    std::optional<T> m_held;
};

// Runs the benchmarks the command line names, then end (which lets go of what they built), then
// shuts the library down.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& end)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    end();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
