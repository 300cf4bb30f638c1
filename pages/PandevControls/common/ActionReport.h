#pragma once
// What a page tells of its own online actions: whether one it started still waits for its end.
// A page answers it itself where its busy look says something else (a read that repeats keeps the
// button bar busy without any action waiting); for the other pages the bar's busy look is the
// answer.

namespace PandevControls {

class ActionReport {
public:
    virtual ~ActionReport() = default;
    virtual bool actionRunning() const = 0;
};

} // namespace PandevControls
