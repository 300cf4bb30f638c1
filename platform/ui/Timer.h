#pragma once
// A timer on the thread's message loop: while enabled with an Interval above 0 it raises Tick
// (the toolkit's Timer event) every Interval milliseconds. Setting Enabled or Interval starts the
// count again; the loop holds the timer weakly, so a released timer stops.

#include "ui/Control.h"

#include "os/MessageLoop.h"

#include <cstdint>

namespace ui {

class Timer final : public Control {
public:
    static constexpr int32_t kMaxInterval = 65535;

    Timer();
    ~Timer() override;
    std::string typeName() const override;

    int32_t interval() const { return m_interval; }
    // Milliseconds, 0 to 65535 (0 stops the timer); others raise 380.
    void setInterval(int32_t interval);

    com::Event<> Tick;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void enabledChanged() override;

private:
    void restart();
    void stop();

    int32_t m_interval = 0;
    os::PostId m_pending = 0;
};

} // namespace ui
