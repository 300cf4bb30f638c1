/*
 * Keeps the one popup menu sink of the process as a weak pointer, so sink() answers null once its
 * owners let go.
 */
#include "ui/PopupMenuSink.h"

namespace ui {

namespace {

std::weak_ptr<PopupMenuSink>& processPopupMenuSink() {
    static std::weak_ptr<PopupMenuSink> sink;
    return sink;
}

} // namespace

void PopupMenuSink::setSink(std::weak_ptr<PopupMenuSink> sink) { processPopupMenuSink() = std::move(sink); }

std::shared_ptr<PopupMenuSink> PopupMenuSink::sink() { return processPopupMenuSink().lock(); }

} // namespace ui
