// Building and showing a designed screen of 500 parameters beside loading its description (the
// baseline: a build may cost at most three loads), and the build of 500 beside that of 50 (at
// most 15 times: the build grows with the screen, not with its square).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlan/CXML_Application.h"
#include "ScreenPlan/CXML_Control.h"
#include "ScreenPlan/CXML_Parameter.h"
#include "ScreenPlan/CXML_Proportions.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "com/ClassRegistry.h"
#include "ui/Registration.h"

namespace {

// Each parameter adds one block of nearly constant length, so the text grows in step with the
// count. The index makes the names unique, and a parameter and its text box share one name.
std::string screenText(int parameters)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" text=\"bench\">\n"
                    "<Application name=\"Many\" functionId=\"1000\" text=\"Many\"><Control>\n";
    for (int i = 0; i < parameters; ++i) {
        const std::string id = std::to_string(i);
        // Rows are 400 apart and 300 high, so they never overlap: parameter 0 has top 100,
        // parameter 499 has top 199700.
        t += "<Parameter name=\"P" + id + "\" text=\"Parameter " + id + "\"><TextBox name=\"P" + id +
             "\" text=\"VAR" + id + "\"/><Label text=\"Label " + id + "\"/><Comment text=\"unit\"/>"
             "<Proportions left=\"100\" top=\"" + std::to_string(100 + 400 * i) +
             "\" height=\"300\" width=\"6000\"/></Parameter>\n";
    }
    t += "</Control></Application></Device>\n";
    return t;
}

// A new loader for each call, so a timed load reuses no loader from the round before.
std::shared_ptr<ScreenPlan::CXML_Device> load(const std::string& text)
{
    ScreenPlan::CXMLLoad loader;
    std::shared_ptr<ScreenPlan::CXML_Device> device;
    loader.LoadXML(text, device);
    return device;
}

// The calls the designed-screen page makes for each parameter, then Show.
void build(ScreenPlan::CXML_Device& device)
{
    // Each build starts from its own new screen, so the same control names can be used again in
    // the next round.
    auto screen = ScreenPlayer::Visualization::create();
    screen->Move(0, 0, 9000, 6000);
    auto body = device.Application()->Item(1)->Control();
    const auto& parameters = body->Parameter();
    // Items are counted from 1, so the loop runs up to and including Count().
    for (long i = 1; i <= parameters->Count(); ++i) {
        auto& p = *parameters->Item(i);
        const auto control = screen->newObject(p.TextBox()->name(), {}, ScreenPlayer::aTextBoxControl);
        const auto box = p.Proportions();
        // The wrapper is looked up by the name the new control reports. The position goes in as
        // left, top, height, width, with height before width.
        screen->MyWrapper(control->name())
            ->SetTextBoxDefaults(p.text(), p.Label()->text(), p.Comment()->text(), p.TextBox()->text(),
                                 static_cast<float>(box->left()), static_cast<float>(box->top()),
                                 static_cast<float>(box->height()), static_cast<float>(box->width()));
    }
    screen->Show();
    benchmark::DoNotOptimize(screen->absoluteHeight());
}

// Both devices are loaded before the loop, so the build timings contain no parsing.
void ScreenBuildAgainstLoad(benchmark::State& state)
{
    ui::registerClasses(com::ClassRegistry::instance());
    const std::string many = screenText(500);
    const std::string few = screenText(50);
    const auto manyDevice = load(many);
    const auto fewDevice = load(few);
    double toLoad = 0;
    double toFew = 0;
    for (auto _ : state) {
        toLoad = bench::ratioToBaseline([&] { build(*manyDevice); }, [&] { benchmark::DoNotOptimize(load(many)); }, 5);
        // Ten times the parameters should cost about 10 times as much if the build is linear, and
        // near 100 if it is quadratic; the bound of 15 lies between.
        toFew = bench::ratioToBaseline([&] { build(*manyDevice); }, [&] { build(*fewDevice); }, 5);
    }
    state.counters["build500_per_load500"] = toLoad;
    state.counters["build500_per_build50"] = toFew;
}
// One iteration, since a further one would overwrite both ratios. The reported time covers both
// comparisons together, so the counters carry the result.
BENCHMARK(ScreenBuildAgainstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
