#pragma once
// The designer page as the layout pane, the layout manager and the explorer see it: it writes
// down what they relay and answers resource text n with "T<n>" from its resource server.
#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/Layout.h"

#include "com/Error.h"
#include "plinth/ResourceServer.h"
#include "ui/UserControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ScreenForge::testing_support {

class StandInDesigner : public ui::UserControl, public ILayoutHost {
public:
    std::vector<std::string> calls;
    std::shared_ptr<plinth::ResourceServer> server = std::make_shared<plinth::ResourceServer>();
    std::string base;

    std::string typeName() const override { return "Designer"; }
    void NewNode(ObjectType type, const std::string& name, const std::string& parentName, float X,
                 float Y) override {
        calls.push_back("NewNode " + std::to_string(static_cast<int>(type)) + " '" + name + "' " + parentName + " " +
                        Layout::positionText(X, Y));
    }
    void ClickControl(const std::string& sourceName) override { calls.push_back("ClickControl " + sourceName); }
    void MoveNode(const std::string& controlName, const std::string& containerName) override {
        calls.push_back("MoveNode " + controlName + " " + containerName);
    }
    void ResizeControl() override { calls.push_back("ResizeControl"); }
    void DisplayText(std::string text) override { calls.push_back("DisplayText " + text); }
    std::shared_ptr<plinth::ResourceServer> ResourceServer() override { return server; }
    std::string ResourceBase() override { return base; }
};

// The number of the error a call raises; 0 when it raises none.
inline long errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace ScreenForge::testing_support
