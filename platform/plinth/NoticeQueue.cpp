#include "plinth/NoticeQueue.h"

#include "os/MessageLoop.h"

#include <utility>

namespace plinth {

NoticeQueue::Hold::Hold() { ++s_holds; }

NoticeQueue::Hold::~Hold() {
    if (--s_holds > 0)
        return;
    for (const auto& weak : std::exchange(s_held, {}))
        if (const auto queue = weak.lock()) {
            queue->m_scheduled = false;
            queue->schedule();
        }
}

void NoticeQueue::post(std::function<void()> notice) {
    m_pending.push_back(std::move(notice));
    schedule();
}

void NoticeQueue::schedule() {
    if (m_scheduled || m_pending.empty())
        return;
    m_scheduled = true;
    if (s_holds > 0) {
        s_held.push_back(weak_from_this());
        return;
    }
    std::weak_ptr<NoticeQueue> weak = weak_from_this();
    os::MessageLoop::current().post(0, [weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_scheduled = false;
        if (s_holds > 0) {
            self->schedule();
            return;
        }
        self->flush();
    });
}

void NoticeQueue::flush() {
    // A handler may release the owner, and with it this queue, while it hears its notice.
    const auto keep = weak_from_this().lock();
    while (!m_pending.empty()) {
        const std::function<void()> notice = std::move(m_pending.front());
        m_pending.pop_front();
        notice();
    }
}

} // namespace plinth
