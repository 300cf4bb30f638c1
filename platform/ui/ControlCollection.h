#pragma once
// The controls of one user control, flat and in the order they were added: a frame's controls
// follow the frame, and each element of a control array is an entry of its own. It owns them;
// names are matched without regard to case.

#include "ui/detail/PositionIterator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

class Control;
class UserControl;

class ControlCollection {
public:
    explicit ControlCollection(UserControl& owner);
    ~ControlCollection();
    ControlCollection(const ControlCollection&) = delete;
    ControlCollection& operator=(const ControlCollection&) = delete;

    long Count() const { return static_cast<long>(m_ordered.size()); }

    // The toolkit's Controls.Add: creates the class by ProgID ("VB.TextBox"; 429 when unknown, 13
    // when no control) and places it hidden in the container (the owner when none).
    std::shared_ptr<Control> Add(std::string_view progId, std::string name,
                                 const std::shared_ptr<Control>& container = {});
    // Places a control a page built, as it stands (visible unless hidden before). Raises 91 while
    // the owner is not held by a shared_ptr, 727 for a name in use (360 for an element already
    // there), 5 for a container that is not the owner or one of its controls or cannot hold it.
    void insert(const std::shared_ptr<Control>& control, std::string name, const std::shared_ptr<Control>& container,
                int16_t index = -1);

    // 730 for an unknown name; 343 for an index on a control that is no array; 340 for a missing
    // element (an array asked without an index included).
    std::shared_ptr<Control> Item(std::string_view name, int16_t index = -1) const;
    // Nothing when absent.
    std::shared_ptr<Control> find(std::string_view name, int16_t index = -1) const;
    // Removes the control and every control inside it, as Item finds it; they lose page and container.
    void Remove(std::string_view name, int16_t index = -1);

    // Iteration by position: a control removed on the way ends the walk at the new count.
    using Iterator = detail::PositionIterator<std::shared_ptr<Control>>;
    Iterator begin() const { return Iterator(m_ordered, 0); }
    Iterator end() const { return Iterator::end(m_ordered); }

private:
    // Elements by index; -1 holds a control that is no array.
    using Elements = std::map<int16_t, std::shared_ptr<Control>>;

    const Elements* elementsOf(std::string_view name) const;
    std::shared_ptr<Control> containerFor(const Control& control, const std::shared_ptr<Control>& container) const;
    void checkName(const std::string& name, int16_t index) const;

    UserControl& m_owner;
    std::vector<std::shared_ptr<Control>> m_ordered;
    std::unordered_map<std::string, Elements> m_byName;
};

} // namespace ui
