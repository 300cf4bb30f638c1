/*
 * Implements late binding: a table maps case-folded names, and numbers through those names, to the
 * functions that do the work, and Dispatchable looks a member up there and runs it on itself.
 * Calls by number end in the calls by name, so both follow the same argument rules. An indexed
 * property keeps its get in the method slot, which is why invoke needs no case of its own for it.
 */
#include "com/Dispatchable.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <unordered_map>

namespace com {

class DispatchTable::Map {
public:
    std::unordered_map<std::string, Member> byFoldedName;
    // Holds names, not members, so a number follows whatever definition its name has at the time
    // of the call.
    std::unordered_map<int32_t, std::string> foldedNameById;
};

DispatchTable::DispatchTable() : members_(std::make_unique<Map>()) {}
// Defined here because destroying the unique_ptr needs the complete Map.
DispatchTable::~DispatchTable() = default;
// Copies the maps themselves, so later additions to one table do not show in the other.
DispatchTable::DispatchTable(const DispatchTable& other) : members_(std::make_unique<Map>(*other.members_)) {}
DispatchTable& DispatchTable::operator=(const DispatchTable& other) {
    if (this != &other)
        members_ = std::make_unique<Map>(*other.members_);
    return *this;
}

DispatchTable& DispatchTable::method(std::string name, Method fn) {
    auto key = foldCase(name);
    // Replaces an earlier member of the same folded name as a whole: registering "Caption" as a
    // method drops a getter and setter stored under "caption".
    members_->byFoldedName[std::move(key)] = Member{std::move(name), std::move(fn), {}, {}};
    return *this;
}

DispatchTable& DispatchTable::property(std::string name, Getter get, Setter set) {
    auto key = foldCase(name);
    members_->byFoldedName[std::move(key)] = Member{std::move(name), {}, std::move(get), std::move(set)};
    return *this;
}

DispatchTable& DispatchTable::indexedProperty(std::string name, Method get, IndexedSetter set) {
    auto key = foldCase(name);
    members_->byFoldedName[std::move(key)] = Member{std::move(name), std::move(get), {}, {}, std::move(set)};
    return *this;
}

DispatchTable& DispatchTable::dispid(int32_t id, std::string name) {
    // The name need not be registered yet, since it is resolved at lookup. A number given again
    // takes the new name.
    members_->foldedNameById[id] = foldCase(name);
    return *this;
}

DispatchTable& DispatchTable::inherit(const DispatchTable& base) {
    // emplace keeps existing entries, so the derived class's definitions win, whether they are
    // registered before this call or after it.
    for (const auto& [key, member] : base.members_->byFoldedName)
        members_->byFoldedName.emplace(key, member);
    // An inherited number points to a name in this table, so it reaches the derived class's
    // version of an overridden member.
    for (const auto& [id, key] : base.members_->foldedNameById)
        members_->foldedNameById.emplace(id, key);
    return *this;
}

const DispatchTable::Member* DispatchTable::find(std::string_view name) const {
    const auto it = members_->byFoldedName.find(foldCase(name));
    return it == members_->byFoldedName.end() ? nullptr : &it->second;
}

const DispatchTable::Member* DispatchTable::findById(int32_t id) const {
    const auto it = members_->foldedNameById.find(id);
    // A number whose name was never registered also gives nullptr, and callers treat it as
    // unknown.
    return it == members_->foldedNameById.end() ? nullptr : find(it->second);
}

void DispatchTable::checkArgs(const std::vector<Variant>& args, size_t minimum, size_t maximum) {
    if (args.size() < minimum || args.size() > maximum)
        raise(err::WrongArgumentCount);
}

Dispatchable::~Dispatchable() = default;

Variant Dispatchable::invoke(std::string_view name, std::vector<Variant>& args) {
    const auto* member = dispatchTable().find(name);
    if (!member)
        raise(err::MemberNotSupported, std::string(name));
    if (member->method)
        return member->method(*this, args);
    // A plain property takes no arguments when read. A member without a getter, such as a
    // write-only property, ends here too.
    if (!member->getter || !args.empty())
        raise(err::WrongArgumentCount, std::string(name));
    return member->getter(*this);
}

Variant Dispatchable::invoke(std::string_view name) {
    std::vector<Variant> none;
    return invoke(name, none);
}

void Dispatchable::invokePut(std::string_view name, const Variant& value) {
    const auto* member = dispatchTable().find(name);
    if (!member)
        raise(err::MemberNotSupported, std::string(name));
    // An indexed property has no plain setter, so putting to it without the argument list raises
    // 450 as well.
    if (!member->setter)
        raise(err::WrongArgumentCount, std::string(name));
    member->setter(*this, value);
}

Variant Dispatchable::invokeById(int32_t dispid, std::vector<Variant>& args) {
    const auto* member = dispatchTable().findById(dispid);
    if (!member)
        raise(err::MemberNotSupported, "&H" + Hex(dispid));
    return invoke(member->name, args);
}

void Dispatchable::invokePut(std::string_view name, std::vector<Variant>& args, const Variant& value) {
    const auto* member = dispatchTable().find(name);
    if (!member)
        raise(err::MemberNotSupported, std::string(name));
    // The arguments are passed on uncounted; the setter has to check how many it got.
    if (member->indexedSetter) {
        member->indexedSetter(*this, args, value);
        return;
    }
    if (!member->setter || !args.empty())
        raise(err::WrongArgumentCount, member->name);
    member->setter(*this, value);
}

void Dispatchable::invokePutById(int32_t dispid, std::vector<Variant>& args, const Variant& value) {
    const auto* member = dispatchTable().findById(dispid);
    if (!member)
        raise(err::MemberNotSupported, "&H" + Hex(dispid));
    invokePut(member->name, args, value);
}

bool Dispatchable::hasMember(std::string_view name) const { return dispatchTable().find(name) != nullptr; }

} // namespace com
