#pragma once
// What the layout pane and the layout manager ask of the object the pane is placed on (the
// designer page): what the current screen's events mean, and the designer's resource texts.

#include "ScreenForge/ExplorerDefs.h"

#include <memory>
#include <string>

namespace plinth {
class ResourceServer;
}

namespace ScreenForge {

class ILayoutHost {
public:
    virtual ~ILayoutHost() = default;

    // A kind was dropped on the screen: name is the dropped key for a command, else empty.
    virtual void NewNode(ObjectType type, const std::string& name, const std::string& parentName, float X,
                         float Y) = 0;
    virtual void ClickControl(const std::string& sourceName) = 0;
    virtual void MoveNode(const std::string& controlName, const std::string& containerName) = 0;
    virtual void ResizeControl() = 0;
    virtual void DisplayText(std::string text) = 0;
    virtual std::shared_ptr<plinth::ResourceServer> ResourceServer() = 0;
    virtual std::string ResourceBase() = 0;
};

} // namespace ScreenForge
