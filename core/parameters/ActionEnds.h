#pragma once
// Which event of the parameter manager tells a page that one of its online actions ended, by the
// action's confirmation id. The end of an answered action and the end of a failed or dropped one
// both read this one table: an action the one knows and the other does not would leave its page
// waiting for ever.

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace PandevDtm {

enum class ActionEndEvent {
    // Ended by its own invoke id (upload, download, device status, single data access) or unknown.
    None,
    SequenceFinished,
    UserDefinedCommandFinished,
};

struct ActionEnd {
    int32_t action;
    ActionEndEvent event;
};

inline constexpr ActionEnd kActionEnds[] = {
    {1903, ActionEndEvent::SequenceFinished},
    {1904, ActionEndEvent::SequenceFinished},
    {1905, ActionEndEvent::SequenceFinished},
    {1906, ActionEndEvent::SequenceFinished},
    {1907, ActionEndEvent::SequenceFinished},
    {1908, ActionEndEvent::UserDefinedCommandFinished},
    {1909, ActionEndEvent::UserDefinedCommandFinished},
    {1910, ActionEndEvent::UserDefinedCommandFinished},
    {1911, ActionEndEvent::UserDefinedCommandFinished},
    {1912, ActionEndEvent::UserDefinedCommandFinished},
    {1913, ActionEndEvent::SequenceFinished},
    {1915, ActionEndEvent::SequenceFinished},
    {1948, ActionEndEvent::SequenceFinished},
    {1949, ActionEndEvent::SequenceFinished},
    {1950, ActionEndEvent::UserDefinedCommandFinished},
    {1955, ActionEndEvent::UserDefinedCommandFinished},
};

static_assert(std::is_sorted(std::begin(kActionEnds), std::end(kActionEnds),
                             [](const ActionEnd& a, const ActionEnd& b) { return a.action < b.action; }),
              "the table is kept in the order of the ids, each id once");

constexpr ActionEndEvent endEventOf(int32_t action) {
    const auto found = std::lower_bound(std::begin(kActionEnds), std::end(kActionEnds), action,
                                        [](const ActionEnd& end, int32_t id) { return end.action < id; });
    return found != std::end(kActionEnds) && found->action == action ? found->event : ActionEndEvent::None;
}

// Raises the action's end event on the parameter manager with the result; false when the action
// has none.
template <class Manager>
bool raiseActionEnd(Manager& manager, int32_t action, bool result) {
    switch (endEventOf(action)) {
    case ActionEndEvent::SequenceFinished: manager.SequenceFinished.raise(action, result); return true;
    case ActionEndEvent::UserDefinedCommandFinished: manager.UserDefinedCommandFinished.raise(action, result); return true;
    case ActionEndEvent::None: return false;
    }
    return false;
}

} // namespace PandevDtm
