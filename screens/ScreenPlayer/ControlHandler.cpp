/*
 * Forwards each report to the handlers connected to the matching event, within the caller's own
 * call. It keeps no state and checks nothing, so a null control or an empty name goes on as it
 * came. Two calls also carry an answer back by reference: the wrapper in RaisePrepareData and the
 * value in RaiseValidate.
 */
#include "ScreenPlayer/ControlHandler.h"

namespace ScreenPlayer {

// Both texts are copies, so they stay valid through the raise even if a handler changes or deletes
// what the caller read them from.
void ControlHandler::RaiseOLEDragDrop(std::string control, float x, float y, std::string parentKey) {
    OLEDragDrop.raise(control, x, y, parentKey);
}

void ControlHandler::RaiseDragOver(ControlPtr source, ControlPtr dest, float x, float y) {
    DragOver.raise(source, dest, x, y);
}

void ControlHandler::RaiseGetData(WrapperPtr wrapper, std::string name) { GetData.raise(wrapper, name); }

void ControlHandler::RaiseScroll(ControlPtr source) { Scroll.raise(source); }

void ControlHandler::RaisePrepareData(WrapperPtr& wrapper, std::string name) { PrepareData.raise(wrapper, name); }

void ControlHandler::RaiseClick(std::string sourceName) { Click.raise(sourceName); }

void ControlHandler::RaiseMouseDown(WrapperPtr wrapper, ControlPtr source, float x, float y,
                                    ControlType sourceControlType) {
    MouseDown.raise(wrapper, source, x, y, sourceControlType);
}

void ControlHandler::RaiseDragDrop(std::string wrapperKey, ControlPtr source, ControlPtr target, float x, float y) {
    DragDrop.raise(wrapperKey, source, target, x, y);
}

void ControlHandler::RaiseValidate(WrapperPtr wrapper, std::string name, com::Variant& value) {
    Validate.raise(wrapper, name, value);
}

void ControlHandler::RaiseOLEDragOver(ControlPtr dest, float x, float y) { OLEDragOver.raise(dest, x, y); }

} // namespace ScreenPlayer
