#include "plinth/AcceptedRequests.h"

#include "os/Debugger.h"

#include <vector>

namespace plinth {

namespace {
const char* nameOf(AcceptedRequests::Kind kind) {
    switch (kind) {
    case AcceptedRequests::Kind::Upload: return "upload";
    case AcceptedRequests::Kind::Download: return "download";
    case AcceptedRequests::Kind::Function: return "function";
    case AcceptedRequests::Kind::Read: return "read";
    case AcceptedRequests::Kind::Write: return "write";
    case AcceptedRequests::Kind::Access: return "data access";
    }
    return "request";
}
} // namespace

bool AcceptedRequests::take(Kind kind, const std::string& invokeId, TellEnd tellEnd,
                            const std::function<bool()>& call) {
    const Key key{kind, invokeId};
    if (m_entries.contains(key)) {
        os::Debugger::output(std::string("AcceptedRequests: a second ") + nameOf(kind) + " under [" + invokeId +
                             "] refused");
        return false;
    }
    Entry entry;
    entry.tellEnd = std::move(tellEnd);
    m_entries.emplace(key, std::move(entry));
    bool accepted = false;
    // The entry leaves the record whatever the call does, a raised error included.
    struct Decide {
        AcceptedRequests& record;
        const Key& key;
        bool& accepted;
        ~Decide() { record.decide(key, accepted); }
    };
    {
        const Decide decide{*this, key, accepted};
        accepted = call();
    }
    return accepted;
}

void AcceptedRequests::decide(const Key& key, bool accepted) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    if (!accepted) {
        m_entries.erase(it);
        settle(key);
        return;
    }
    Entry& entry = it->second;
    entry.deciding = false;
    if (entry.parked) {
        const Tell tell = std::move(*entry.parked);
        m_entries.erase(it);
        settle(key);
        tell();
        return;
    }
    if (entry.endAfterDecision) {
        const TellEnd tellEnd = std::move(entry.tellEnd);
        m_entries.erase(it);
        settle(key);
        tellEnd(false);
    }
}

void AcceptedRequests::settle(const Key& key) {
    if (!m_settled.insert(key).second)
        return;
    m_settledOrder.push_back(key);
    if (m_settledOrder.size() > kSettledKept) {
        m_settled.erase(m_settledOrder.front());
        m_settledOrder.pop_front();
    }
}

bool AcceptedRequests::end(Kind kind, const std::string& invokeId, Tell tell) {
    const Key key{kind, invokeId};
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_settled.contains(key)) {
            os::Debugger::output(std::string("AcceptedRequests: a second end of the ") + nameOf(kind) + " [" +
                                 invokeId + "], or an end of it refused, dropped");
            return false;
        }
        tell();
        return true;
    }
    Entry& entry = it->second;
    if (entry.deciding) {
        if (!entry.parked && !entry.endAfterDecision)
            entry.parked = std::move(tell);
        return true;
    }
    m_entries.erase(it);
    settle(key);
    tell();
    return true;
}

std::size_t AcceptedRequests::endAll() {
    std::vector<TellEnd> ended;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = it->second;
        if (entry.deciding) {
            if (!entry.parked)
                entry.endAfterDecision = true;
            ++it;
            continue;
        }
        ended.push_back(std::move(entry.tellEnd));
        settle(it->first);
        it = m_entries.erase(it);
    }
    for (const auto& tellEnd : ended)
        tellEnd(false);
    return ended.size();
}

bool AcceptedRequests::carries(Kind kind, const std::string& invokeId) const {
    return m_entries.contains({kind, invokeId});
}

bool AcceptedRequests::accepted(Kind kind, const std::string& invokeId) const {
    const auto it = m_entries.find({kind, invokeId});
    return it != m_entries.end() && !it->second.deciding;
}

bool AcceptedRequests::over(Kind kind, const std::string& invokeId) const {
    const Key key{kind, invokeId};
    return !m_entries.contains(key) && m_settled.contains(key);
}

} // namespace plinth
