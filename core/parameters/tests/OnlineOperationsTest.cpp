// The online operations of the pages in a DTM the stand-in frame opened: the cyclic read and
// the observation, and stopping them.
#include "core/parameters/tests/InstalledDataSet.h"

#include "core/hart/CommandSequencer.h"
#include "core/hart/OnlineRequestEntry.h"

#include <utility>

namespace PandevDtm::test {
namespace {

class OnlineOperations : public InstalledDataSet {
protected:
    using Queued = std::vector<std::pair<std::string, int16_t>>;
    // The invoke id and command of every queued request, in queue order.
    static Queued queued(const std::shared_ptr<ParameterManager>& manager) {
        Queued requests;
        for (const auto& request : *manager->CommandSequencer()->Requests())
            requests.emplace_back(request->invokeId(), request->commandNumber());
        return requests;
    }
};

TEST_F(OnlineOperations, StoppingAnInvokeIdRemovesItsQueuedRequestsAndKeepsTheOthersInOrder) {
    const auto manager = parameters(open());
    auto& sequencer = *manager->CommandSequencer();
    sequencer.BuildReadCyclicDiagnosisRequest("R", "C1");
    sequencer.BuildObservationCommands("R", "O1");
    sequencer.BuildReadCyclicDiagnosisRequest("R", "C2");
    const Queued before = queued(manager);
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(before[1].second, 0) << "the observation reads the identity first, under an id of its own";

    manager->StopCyclicExecution("");
    manager->StopObservation("");
    EXPECT_EQ(queued(manager), before) << "an empty invoke id stops nothing";

    manager->StopObservation("o1");
    EXPECT_EQ(queued(manager), (Queued{{"C1", 2}, before[1], {"C2", 2}}));
    manager->StopCyclicExecution("C1");
    EXPECT_EQ(queued(manager), (Queued{before[1], {"C2", 2}}));
}

} // namespace
} // namespace PandevDtm::test
