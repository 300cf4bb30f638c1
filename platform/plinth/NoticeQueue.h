#pragma once

#include <deque>
#include <functional>
#include <memory>

namespace plinth {

// The notices of a DTM to its frame, delivered in order from the thread's message loop rather
// than from inside the call or the answer that raised them: a frame may do anything in its
// handler of a notice (call the DTM back, release its communication, release the DTM), and a
// request's caller hears of its end only after the call that started it returned. The owner
// flushes what is pending before it lets the frame go, and clears what is left when it is gone.
class NoticeQueue : public std::enable_shared_from_this<NoticeQueue> {
public:
    // While one lives, its queue does not deliver from the loop: the DTM pumps the loop inside its
    // own call or answer (a wait for the device), where its frame must not hear of anything from
    // it. The notices of other DTMs go on. A hold of no queue holds nothing.
    class Hold {
    public:
        explicit Hold(std::shared_ptr<NoticeQueue> queue);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::shared_ptr<NoticeQueue> m_queue;
    };
    // Whether some wait of the DTM holds its notices now.
    bool held() const { return m_holds > 0; }

    // Queues the notice; it goes out once the current call chain has returned to the loop.
    void post(std::function<void()> notice);
    // Delivers what is pending now, in order, the notices those raise included.
    void flush();
    // Forgets what is pending: nothing more goes out.
    void clear() { m_pending.clear(); }
    bool empty() const { return m_pending.empty(); }

private:
    void schedule();

    std::deque<std::function<void()>> m_pending;
    bool m_scheduled = false;
    int m_holds = 0;
};

} // namespace plinth
