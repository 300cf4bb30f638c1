// The designer's Ctrl copy of a frame with all its parameters, for a frame of 500 parameters
// beside one of 50 (at most 15 times: each copied node makes one control and lays out the screen
// once, so the copy grows with the frame, not with its square). The copies are deleted again
// outside the timing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "com/ClassRegistry.h"
#include "ui/ImageList.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/Registration.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"

namespace {

using ScreenForge::ExplorerManager;
using ScreenForge::ObjectType;

// One design: an application with a frame of the given parameters and an empty target frame.
struct Design {
    explicit Design(int parameters)
    {
        page->Move(0, 0, 9000, 6000);
        auto pane = page->add<ScreenForge::Layout>("Layout");
        pane->Move(0, 0, 9000, 6000);
        auto images = std::make_shared<ui::ImageList>();
        for (const char* image : {"Root", "Application", "Frame", "Parameter"})
            images->Add(image);
        tree->setImageList(images);
        layout->Init(pane);
        explorer->Init(tree, layout);
        const auto root = explorer->NewRoot("26_1");
        const auto add = [&](ObjectType type, const std::shared_ptr<ui::Node>& parent) {
            const std::string key = explorer->NewKey(type);
            return explorer->NewNode(type, parent, ExplorerManager::kChild, key, key, 0, 0);
        };
        const auto application = add(ObjectType::anApplication, root);
        source = add(ObjectType::aFrame, application);
        target = add(ObjectType::aFrame, application);
        for (int i = 0; i < parameters; ++i)
            add(ObjectType::aParameter, source);
    }

    void copy()
    {
        explorer->DragDropWithinTree(source->key(), target, ExplorerManager::kShiftCtrl);
        benchmark::DoNotOptimize(target->child());
    }

    void removeCopy() { explorer->DeleteNode(target->child()); }

    std::shared_ptr<ui::UserControl> page = std::make_shared<ui::UserControl>();
    std::shared_ptr<ui::TreeView> tree = std::make_shared<ui::TreeView>();
    std::shared_ptr<ScreenForge::LayoutManager> layout = std::make_shared<ScreenForge::LayoutManager>();
    std::shared_ptr<ExplorerManager> explorer = std::make_shared<ExplorerManager>();
    std::shared_ptr<ui::Node> source;
    std::shared_ptr<ui::Node> target;
};

void ExplorerCopyAgainstSize(benchmark::State& state)
{
    ui::registerClasses(com::ClassRegistry::instance());
    Design many(500);
    Design few(50);
    double manySeconds = 0;
    double fewSeconds = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            const auto times = bench::timesInTurns([&] { many.copy(); }, [&] { few.copy(); }, 1);
            manySeconds += times.measuredSeconds;
            fewSeconds += times.baselineSeconds;
            many.removeCopy();
            few.removeCopy();
        }
    }
    state.counters["copy500_per_copy50"] = manySeconds / fewSeconds;
}
BENCHMARK(ExplorerCopyAgainstSize)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
