#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace plinth {

// The one record of the requests a DTM accepted from its frame (uploads, downloads, invoked
// functions, single data access reads and writes, data access requests of its clients) and the one rule for their ends: each
// accepted request is told its end exactly once, and a refused one never.
//
// - A request joins the record only once the call that asked for it answered True. An end given
//   while that call still runs (something the call pumped ended it) waits for the answer: it is
//   told after True and dropped after False, so no caller hears of the end of a request it was
//   never told it has.
// - A second request of a kind under an id the record carries is refused without its call: the
//   two could never be told apart.
// - An end of a request the record told already or saw refused is dropped; one it never saw
//   (the engine's own caller asked for it) goes out as it is.
// - Whatever makes the end of the requests impossible (the release of the communication, a
//   channel that refused or broke, the DTM's release) ends every one carried, False.
//
// Telling means queueing the notice: the owner's tell functions post it to the frame, never call
// the frame inside.
class AcceptedRequests {
public:
    enum class Kind { Upload, Download, Function, Read, Write, Access };
    using Tell = std::function<void()>;
    using TellEnd = std::function<void(bool success)>;

    // Asks the call whether the request is accepted; tellEnd tells its end (False whenever the
    // record ends it). The call's answer.
    bool take(Kind kind, const std::string& invokeId, TellEnd tellEnd, const std::function<bool()>& call);
    // The request's end: tell runs once for a request carried, after its call answered True, and
    // for one the record never saw. False when the end is dropped.
    bool end(Kind kind, const std::string& invokeId, Tell tell);
    // Ends every request carried, False; those whose call still runs end False once it
    // answers True. The number ended now.
    std::size_t endAll();
    bool carries(Kind kind, const std::string& invokeId) const;
    // Carried, and its call answered True.
    bool accepted(Kind kind, const std::string& invokeId) const;
    // Told its end or refused lately, and not carried again since: nothing runs under the id any
    // more for the frame, whatever last steps the engine still takes.
    bool over(Kind kind, const std::string& invokeId) const;
    // The requests carried, those whose call still runs included.
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        TellEnd tellEnd;
        // The call that asked for it has not answered yet.
        bool deciding = true;
        // An end given while deciding.
        std::optional<Tell> parked;
        bool endAfterDecision = false;
    };
    using Key = std::pair<Kind, std::string>;

    void decide(const Key& key, bool accepted);
    void settle(const Key& key);

    std::map<Key, Entry> m_entries;
    // The requests told or refused lately, oldest first: a late end of one of them is dropped.
    static constexpr std::size_t kSettledKept = 1000;
    std::set<Key> m_settled;
    std::deque<Key> m_settledOrder;
};

} // namespace plinth
