#pragma once
// `pandev-frame layout`: the screen designer's layout pane and layout manager on a stand-in
// designer page (no explorer tree, no page), driven by the steps and printed: the pane's control
// tree with geometry, each collection's keys, and, after each step's line, what the pane relayed
// to the page.

#include <iosfwd>
#include <string>
#include <vector>

namespace frame {

class LayoutRunner {
public:
    static constexpr float kPaneWidth = 8000;
    static constexpr float kPaneHeight = 6000;

    // The steps in their order: --app KEY=TITLE, --add KIND:KEY[@X,Y][>CONTAINER],
    // --select KEY[:APP], --remove KEY.
    LayoutRunner(std::vector<std::string> steps, std::ostream& out);
    static std::string usage();
    // 0 when every step ran, 1 when one failed, 2 for a step the runner does not know.
    int run();

private:
    std::vector<std::string> m_steps;
    std::ostream& m_out;
};

} // namespace frame
