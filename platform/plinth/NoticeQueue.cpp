#include "plinth/NoticeQueue.h"

#include "os/MessageLoop.h"

#include <utility>

namespace plinth {

NoticeQueue::Hold::Hold(std::shared_ptr<NoticeQueue> queue) : m_queue(std::move(queue)) {
    if (m_queue)
        ++m_queue->m_holds;
}

NoticeQueue::Hold::~Hold() {
    if (!m_queue || --m_queue->m_holds > 0)
        return;
    m_queue->schedule();
}

void NoticeQueue::post(std::function<void()> notice) {
    m_pending.push_back(std::move(notice));
    schedule();
}

void NoticeQueue::schedule() {
    // A held queue is scheduled when its last hold goes.
    if (m_scheduled || m_pending.empty() || m_holds > 0)
        return;
    m_scheduled = true;
    std::weak_ptr<NoticeQueue> weak = weak_from_this();
    os::MessageLoop::current().post(0, [weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_scheduled = false;
        if (self->m_holds > 0)
            return;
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
