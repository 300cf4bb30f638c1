#include "ui/PopupMenuSink.h"

namespace ui {

namespace {

std::weak_ptr<PopupMenuSink>& processSink() {
    static std::weak_ptr<PopupMenuSink> sink;
    return sink;
}

} // namespace

void PopupMenuSink::setSink(std::weak_ptr<PopupMenuSink> sink) { processSink() = std::move(sink); }

std::shared_ptr<PopupMenuSink> PopupMenuSink::sink() { return processSink().lock(); }

} // namespace ui
