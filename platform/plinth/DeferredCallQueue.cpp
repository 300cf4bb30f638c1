#include "plinth/DeferredCallQueue.h"

#include "com/Dispatchable.h"
#include "com/Error.h"

#include <vector>

namespace plinth {

DeferredCallQueue::DeferredCallQueue() = default;

DeferredCallQueue::~DeferredCallQueue() {
    auto& loop = os::MessageLoop::current();
    for (const auto& [id, postId] : *m_pending)
        loop.cancel(postId);
}

std::string DeferredCallQueue::QueueCall(std::shared_ptr<com::Dispatchable> object, const std::string& methodName,
                                         com::Variant argument) {
    if (!object)
        com::raise(com::err::ObjectNotSet, "DeferredCallQueue", "QueueCall: no object to call " + methodName);
    std::string id = std::to_string(++m_lastId);
    std::weak_ptr<Pending> pending = m_pending;
    auto call = [pending, id, object = std::move(object), methodName, argument = std::move(argument)]() {
        if (auto table = pending.lock())
            table->erase(id);
        std::vector<com::Variant> args{argument};
        if (auto failure = com::trap([&] { object->invoke(methodName, args); }))
            os::MessageLoop::current().reportUnhandled(*failure, "DeferredCallQueue: " + methodName +
                                                                     " failed: " + failure->description());
    };
    (*m_pending)[id] = os::MessageLoop::current().post(m_timeToWait, std::move(call));
    return id;
}

bool DeferredCallQueue::CancelCall(const std::string& queueId) {
    auto it = m_pending->find(queueId);
    if (it == m_pending->end())
        return false;
    const os::PostId postId = it->second;
    m_pending->erase(it);
    return os::MessageLoop::current().cancel(postId);
}

} // namespace plinth
