/*
 * Sends a box to the registered sink, or answers with the first button when none is alive.
 */
#include "ui/MessageBox.h"

namespace ui {

namespace {

std::weak_ptr<MessageBoxSink>& processSink() {
    static std::weak_ptr<MessageBoxSink> sink;
    return sink;
}

} // namespace

long MessageBox::Show(std::string_view prompt, long buttons, std::string_view title) {
    // Locking keeps the sink alive until its answer is back.
    if (auto sink = processSink().lock())
        return sink->OnMessageBox(prompt, buttons, title);
    return firstButton(buttons);
}

void MessageBox::setSink(std::weak_ptr<MessageBoxSink> sink) { processSink() = std::move(sink); }

long MessageBox::firstButton(long buttons) {
    // The mask drops the icon: 36 (32 + 4) leaves 4, so kYes.
    switch (buttons & 0xF) {
    case kAbortRetryIgnore: return kAbort;
    case kYesNoCancel:
    case kYesNo: return kYes;
    case kRetryCancel: return kRetry;
    default: return kOk;
    }
}

} // namespace ui
