#pragma once
// The by-name table of one control class, built once: the class's own members, then the common
// members its toolkit class offers.

#include "ui/Control.h"

#include "com/Dispatchable.h"

namespace ui::detail {

// Each call site passes its own lambda type, so each class gets its own table.
template <class C, class Build>
const com::DispatchTable& classTable(unsigned members, Build build) {
    static const auto table = [&] {
        com::DispatchTableFor<C> t;
        build(t);
        t.inherit(Control::memberTable(members));
        return t;
    }();
    return table;
}

} // namespace ui::detail
