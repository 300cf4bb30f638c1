/*
 * Adds, finds and removes the controls of one user control. Two stores hold the same controls and
 * must change together: m_ordered keeps the order for iteration, m_byName maps a case-folded name
 * to its elements by index. Add creates a control by ProgID and hands it to insert, which makes
 * its checks before it touches either store. Remove takes a control and all that lies inside it
 * out of both stores, then drops the focus, and only then detaches them.
 */
#include "ui/ControlCollection.h"

#include "ui/Control.h"
#include "ui/UserControl.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <iterator>

namespace ui {

namespace {

constexpr const char* kControlCollectionSource = "Controls";

} // namespace

ControlCollection::ControlCollection(UserControl& owner) : m_owner(owner) {}

ControlCollection::~ControlCollection() = default;

std::shared_ptr<Control> ControlCollection::Add(std::string_view progId, std::string name,
                                                const std::shared_ptr<Control>& container) {
    auto control = com::ClassRegistry::instance().createAs<Control>(progId);
    control->setVisible(false);
    insert(control, std::move(name), container);
    return control;
}

void ControlCollection::insert(const std::shared_ptr<Control>& control, std::string name,
                               const std::shared_ptr<Control>& container, int16_t index) {
    // weak_from_this is empty until a shared_ptr owns the user control, so an insert from that
    // control's constructor ends in the raise below.
    auto owner = std::static_pointer_cast<UserControl>(m_owner.weak_from_this().lock());
    if (!owner)
        com::raise(com::err::ObjectNotSet, kControlCollectionSource, "A user control holds controls only once a shared_ptr holds it");
    // A control lies in one page at a time, and a page never inside itself.
    if (control->page() || control.get() == &m_owner || m_owner.isInside(*control))
        com::raise(com::err::InvalidProcedureCall, kControlCollectionSource, "The control already lies in a page");
    checkName(name, index);
    const auto holder = containerFor(*control, container ? container : owner);
    // The name is passed as a copy because the next line still folds it into the key.
    control->attach(owner, holder, name, index);
    m_byName[com::foldCase(name)].emplace(index, control);
    m_ordered.push_back(control);
}

// Elements at 0 and 1 make the name an array: index 2 is accepted, 1 raises ObjectAlreadyLoaded
// and -1 raises ControlNameInUse. A plain control sits at -1 and blocks the name for every index.
// Gaps between indexes are allowed.
void ControlCollection::checkName(const std::string& name, int16_t index) const {
    if (name.empty() || index < -1)
        com::raise(com::err::InvalidProcedureCall, kControlCollectionSource);
    const auto* elements = elementsOf(name);
    if (!elements)
        return;
    const bool array = !elements->contains(-1);
    if (index < 0 || !array)
        com::raise(com::err::ControlNameInUse, kControlCollectionSource, "There is already a control with the name '" + name + "'");
    if (elements->contains(index))
        com::raise(com::err::ObjectAlreadyLoaded, kControlCollectionSource);
}

std::shared_ptr<Control> ControlCollection::containerFor(const Control& control,
                                                         const std::shared_ptr<Control>& container) const {
    // The owner is tested by address because its own page is the one around it, or none, but not
    // itself.
    const bool ours = container.get() == &m_owner || (container->page().get() == &m_owner);
    if (!ours || !container->canContain(control))
        com::raise(com::err::InvalidProcedureCall, kControlCollectionSource, "The container cannot hold the control");
    return container;
}

const ControlCollection::Elements* ControlCollection::elementsOf(std::string_view name) const {
    const auto it = m_byName.find(com::foldCase(name));
    return it == m_byName.end() ? nullptr : &it->second;
}

std::shared_ptr<Control> ControlCollection::find(std::string_view name, int16_t index) const {
    const auto* elements = elementsOf(name);
    if (!elements)
        return nullptr;
    const auto it = elements->find(index);
    return it == elements->end() ? nullptr : it->second;
}

std::shared_ptr<Control> ControlCollection::Item(std::string_view name, int16_t index) const {
    const auto* elements = elementsOf(name);
    if (!elements)
        com::raise(com::err::ControlNotFound, kControlCollectionSource, "Control '" + std::string(name) + "' not found");
    // Index -1 on an array passes this test and fails the lookup below, as an array has no element
    // at -1.
    if (index >= 0 && elements->contains(-1))
        com::raise(com::err::ObjectNotAnArray, kControlCollectionSource);
    const auto it = elements->find(index);
    if (it == elements->end())
        com::raise(com::err::ControlArrayElementMissing, kControlCollectionSource,
                   "Control array element '" + std::to_string(index) + "' doesn't exist");
    return it->second;
}

void ControlCollection::Remove(std::string_view name, int16_t index) {
    // This reference keeps the control alive while the stores let go of it.
    const auto target = Item(name, index);
    std::vector<std::shared_ptr<Control>> removed;
    if (target->m_holding == 0) {
        // The common case: nothing lies inside, so only the control itself leaves. A page is
        // mostly emptied newest first, so the search starts at the back.
        const auto it = std::find(m_ordered.rbegin(), m_ordered.rend(), target);
        removed.push_back(target);
        // base() of a reverse iterator points one past its element, hence the step: for b in a, b,
        // c, it.base() is at c and std::next(it).base() at b.
        m_ordered.erase(std::next(it).base());
    } else {
        std::vector<std::shared_ptr<Control>> kept;
        kept.reserve(m_ordered.size());
        // The split needs the containers still set, so it comes before detach. Both lists keep the
        // Controls order.
        for (auto& control : m_ordered)
            (control == target || control->isInside(*target) ? removed : kept).push_back(std::move(control));
        m_ordered = std::move(kept);
    }
    for (const auto& control : removed) {
        const auto key = com::foldCase(control->name());
        auto& elements = m_byName[key];
        elements.erase(control->index());
        // An empty entry left behind would look like an array to checkName, and the name could not
        // be given to a plain control again.
        if (elements.empty())
            m_byName.erase(key);
    }
    m_owner.root().forgetFocus([&](const std::shared_ptr<Control>& c) {
        return std::find(removed.begin(), removed.end(), c) != removed.end();
    });
    for (const auto& control : removed)
        control->detach();
}

} // namespace ui
