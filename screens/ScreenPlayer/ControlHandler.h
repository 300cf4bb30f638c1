#pragma once
// The relay of one screen: every wrapper reports what happens to its parts through a Raise
// method, which raises the event of the same name at once; the screen handles them. The
// screen creates it and owns it; wrappers hold it weakly.

#include "ScreenPlayer/ControlType.h"

#include "com/Event.h"
#include "com/Object.h"
#include "com/Variant.h"

#include <memory>
#include <string>

namespace ui {
class Control;
}

namespace ScreenPlayer {

class ControlWrapper;

class ControlHandler : public com::Object {
public:
    using ControlPtr = std::shared_ptr<ui::Control>;
    using WrapperPtr = std::shared_ptr<ControlWrapper>;

    static constexpr long kDispRaiseOLEDragDrop = 0x60030000;
    static constexpr long kDispRaiseDragOver = 0x60030001;
    static constexpr long kDispRaiseGetData = 0x60030002;
    static constexpr long kDispRaiseScroll = 0x60030003;
    static constexpr long kDispRaisePrepareData = 0x60030004;
    static constexpr long kDispRaiseClick = 0x60030005;
    static constexpr long kDispRaiseMouseDown = 0x60030006;
    static constexpr long kDispRaiseDragDrop = 0x60030007;
    static constexpr long kDispRaiseValidate = 0x60030008;
    static constexpr long kDispRaiseOLEDragOver = 0x60030009;

    void RaiseOLEDragDrop(std::string control, float x, float y, std::string parentKey);
    void RaiseDragOver(ControlPtr source, ControlPtr dest, float x, float y);
    void RaiseGetData(WrapperPtr wrapper, std::string name);
    void RaiseScroll(ControlPtr source);
    // The handler may replace the wrapper; the caller gets the reference back.
    void RaisePrepareData(WrapperPtr& wrapper, std::string name);
    void RaiseClick(std::string sourceName);
    void RaiseMouseDown(WrapperPtr wrapper, ControlPtr source, float x, float y, ControlType sourceControlType);
    void RaiseDragDrop(std::string wrapperKey, ControlPtr source, ControlPtr target, float x, float y);
    void RaiseValidate(WrapperPtr wrapper, std::string name, com::Variant& value);
    void RaiseOLEDragOver(ControlPtr dest, float x, float y);

    com::Event<const std::string&, float, float, const std::string&> OLEDragDrop;
    com::Event<const ControlPtr&, const ControlPtr&, float, float> DragOver;
    com::Event<const WrapperPtr&, const std::string&> GetData;
    com::Event<const ControlPtr&> Scroll;
    com::Event<WrapperPtr&, const std::string&> PrepareData;
    com::Event<const std::string&> Click;
    com::Event<const WrapperPtr&, const ControlPtr&, float, float, ControlType> MouseDown;
    com::Event<const std::string&, const ControlPtr&, const ControlPtr&, float, float> DragDrop;
    com::Event<const WrapperPtr&, const std::string&, com::Variant&> Validate;
    com::Event<const ControlPtr&, float, float> OLEDragOver;
};

} // namespace ScreenPlayer
