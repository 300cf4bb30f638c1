#include "plinth/DeferredCallQueue.h"

#include "com/Dispatchable.h"
#include "com/Error.h"
#include "os/Debugger.h"

#include <vector>

namespace plinth {

DeferredCallQueue::DeferredCallQueue() = default;

DeferredCallQueue::~DeferredCallQueue() {
    auto& loop = os::MessageLoop::current();
    for (const auto& [id, postId] : *pending_)
        loop.cancel(postId);
}

std::string DeferredCallQueue::QueueCall(std::shared_ptr<com::Dispatchable> object, const std::string& methodName,
                                         com::Variant argument) {
    if (!object)
        com::raise(com::err::ObjectNotSet, "DeferredCallQueue", "QueueCall: no object to call " + methodName);
    std::string id = std::to_string(++lastId_);
    std::weak_ptr<Pending> pending = pending_;
    auto call = [pending, id, object = std::move(object), methodName, argument = std::move(argument)]() {
        if (auto table = pending.lock())
            table->erase(id);
        std::vector<com::Variant> args{argument};
        try {
            object->invoke(methodName, args);
        } catch (const std::exception& e) {
            os::Debugger::output("DeferredCallQueue: " + methodName + " failed: " + e.what());
        }
    };
    (*pending_)[id] = os::MessageLoop::current().post(timeToWait_, std::move(call));
    return id;
}

bool DeferredCallQueue::CancelCall(const std::string& queueId) {
    auto it = pending_->find(queueId);
    if (it == pending_->end())
        return false;
    const os::PostId postId = it->second;
    pending_->erase(it);
    return os::MessageLoop::current().cancel(postId);
}

} // namespace plinth
