/*
 * Maps normalized names to shared entries, so one registration is reached through its ProgID or
 * its class id. Adding, removing and looking up normalize names the same way, and creation runs
 * the found entry's factory on each call. An entry lives as long as a name still maps to it.
 */
#include "com/ClassRegistry.h"

#include "com/Strings.h"

namespace com {

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

std::string ClassRegistry::normalize(std::string_view name) {
    std::string trimmed = Trim(name);
    std::string_view v = trimmed;
    // Braces go only as a pair: " {AB-1} " and "ab-1" give the same key, while "{AB-1" keeps its
    // brace.
    if (v.size() >= 2 && v.front() == '{' && v.back() == '}')
        v = v.substr(1, v.size() - 2);
    return foldCase(v);
}

void ClassRegistry::add(std::string progId, std::string classId, Factory factory) {
    auto entry = std::make_shared<Entry>(Entry{std::move(progId), std::move(classId), std::move(factory)});
    if (!entry->progId.empty())
        byName_[normalize(entry->progId)] = entry;
    if (!entry->classId.empty())
        byName_[normalize(entry->classId)] = entry;
}

void ClassRegistry::remove(std::string_view progIdOrClassId) {
    const auto it = byName_.find(normalize(progIdOrClassId));
    if (it == byName_.end())
        return;
    // This copy of the pointer keeps the entry alive while its names are erased.
    const auto entry = it->second;
    for (const auto& name : {entry->progId, entry->classId}) {
        const auto other = byName_.find(normalize(name));
        // A name that a later registration has taken over points to another entry and stays.
        if (!name.empty() && other != byName_.end() && other->second == entry)
            byName_.erase(other);
    }
}

const ClassRegistry::Entry* ClassRegistry::find(std::string_view name) const {
    const auto it = byName_.find(normalize(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

bool ClassRegistry::contains(std::string_view progIdOrClassId) const { return find(progIdOrClassId) != nullptr; }

std::shared_ptr<Object> ClassRegistry::create(std::string_view progIdOrClassId) const {
    const Entry* entry = find(progIdOrClassId);
    // An unknown name, an empty factory and a null result all end in the same error.
    std::shared_ptr<Object> object = entry && entry->factory ? entry->factory() : nullptr;
    if (!object)
        raise(err::CannotCreateObject, std::string(progIdOrClassId));
    return object;
}

std::string ClassRegistry::classIdOf(std::string_view progId) const {
    const Entry* entry = find(progId);
    return entry ? entry->classId : std::string();
}

} // namespace com
