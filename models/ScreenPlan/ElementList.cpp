/*
 * Lets late-bound callers work on a child list: the table unpacks the variant arguments and calls
 * the virtual methods, which ElementListOf<T> carries out on the element's collection. Indexes are
 * sorted into positions and keys on the way.
 */
#include "ScreenPlan/ElementList.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace ScreenPlan {

namespace {
std::optional<ElementList::Index> optionalIndex(const std::vector<com::Variant>& args, size_t at)
{
    // An argument is left out by a shorter list or by an Empty in its place. The size must be
    // tested first, or args[at] could read past the end.
    if (args.size() <= at || args[at].isEmpty()) {
        return std::nullopt;
    }
    return ElementList::indexOf(args[at]);
}
}  // namespace

ElementList::Index ElementList::indexOf(const com::Variant& index)
{
    // Only the variant's type counts: the text "2" is a key, while the number 2 is a position.
    if (index.type() == com::VarType::String) {
        return index.toString();
    }
    return static_cast<long>(com::CLng(index));
}

void ElementList::typeMismatch()
{
    com::raise(com::err::TypeMismatch);
}

const com::DispatchTable& ElementList::dispatchTable() const
{
    static const com::DispatchTable table =
        com::DispatchTableFor<ElementList>()
            .method("Add",
                    [](ElementList& self, std::vector<com::Variant>& args) {
                        com::DispatchTable::checkArgs(args, 1, 4);
                        // An Empty key lets a caller skip the key and still give before or after,
                        // as in Add(item, Empty, 2).
                        const bool keyed = args.size() > 1 && !args[1].isEmpty();
                        const std::string key = keyed ? com::CStr(args[1]) : std::string();
                        self.Add(args[0], key, optionalIndex(args, 2), optionalIndex(args, 3));
                        return com::Variant();
                    })
            .method("Item",
                    [](ElementList& self, std::vector<com::Variant>& args) {
                        com::DispatchTable::checkArgs(args, 1, 1);
                        return self.Item(args[0]);
                    })
            .property("Count", [](ElementList& self) { return com::Variant(static_cast<int32_t>(self.Count())); })
            .method("Remove", [](ElementList& self, std::vector<com::Variant>& args) {
                com::DispatchTable::checkArgs(args, 1, 1);
                self.Remove(args[0]);
                return com::Variant();
            });
    return table;
}

}  // namespace ScreenPlan
