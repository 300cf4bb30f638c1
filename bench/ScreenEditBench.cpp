// The designer's work on a screen in edit mode: 100 key moves of the selected control and one
// drag of it to another place, on a screen of 500 controls beside one of 50 (at most 15 times:
// each step lays out the screen once, so it grows with the screen, not with its square).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "com/ClassRegistry.h"
#include "ui/Frame.h"
#include "ui/Registration.h"
#include "ui/UserInput.h"

namespace {

// Buttons in rows of ten, the first one selected.
std::shared_ptr<ScreenPlayer::Visualization> screenOf(int controls)
{
    auto screen = ScreenPlayer::Visualization::create();
    screen->Move(0, 0, 9000, 6000);
    screen->setKey("Bench");
    screen->setEditMode(true);
    for (int i = 0; i < controls; ++i) {
        const auto control = screen->newObject("B" + std::to_string(i), {}, ScreenPlayer::aButtonControl);
        screen->MyWrapper(control->name())
            ->SetButtonDefaults("Button", static_cast<float>(100 + 1200 * (i % 10)), static_cast<float>(100 + 400 * (i / 10)));
    }
    screen->Show();
    screen->SelectControl("B0");
    return screen;
}

void moveAndDrag(ScreenPlayer::Visualization& screen)
{
    for (int i = 0; i < 100; ++i)
        screen.MoveControl(i % 2 == 0 ? 40 : 38);
    auto& button = *screen.Controls().find("B0");
    ui::UserInput::dragDrop(button, 10, 10, *screen.containerFrame(), 110, 110);
    benchmark::DoNotOptimize(button.left());
}

void ScreenEditMovesAgainstSize(benchmark::State& state)
{
    ui::registerClasses(com::ClassRegistry::instance());
    const auto many = screenOf(500);
    const auto few = screenOf(50);
    double toFew = 0;
    for (auto _ : state)
        toFew = bench::ratioToBaseline([&] { moveAndDrag(*many); }, [&] { moveAndDrag(*few); }, 5, 0.2);
    state.counters["edit500_per_edit50"] = toFew;
}
BENCHMARK(ScreenEditMovesAgainstSize)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
