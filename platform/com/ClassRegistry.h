#pragma once

#include "com/Error.h"
#include "com/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace com {

// Creation of objects by ProgID ("Library.Class") or class id (GUID text, with or without
// braces). Both are matched without regard to case.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    static ClassRegistry& instance();

    // A later registration of the same ProgID or class id replaces the earlier one.
    // The class id may be empty.
    void add(std::string progId, std::string classId, Factory factory);
    void remove(std::string_view progIdOrClassId);
    bool contains(std::string_view progIdOrClassId) const;

    // Unknown names raise 429; so does a factory that returns nothing.
    std::shared_ptr<Object> create(std::string_view progIdOrClassId) const;
    // Raises 13 when the created object is not a T.
    template <class T>
    std::shared_ptr<T> createAs(std::string_view progIdOrClassId) const {
        auto typed = std::dynamic_pointer_cast<T>(create(progIdOrClassId));
        if (!typed)
            raise(err::TypeMismatch, std::string(progIdOrClassId));
        return typed;
    }

    // The class id registered for a ProgID ("" when none).
    std::string classIdOf(std::string_view progId) const;

private:
    struct Entry {
        std::string progId;
        std::string classId;
        Factory factory;
    };
    const Entry* find(std::string_view name) const;
    static std::string normalize(std::string_view name);

    std::unordered_map<std::string, std::shared_ptr<Entry>> byName_;
};

} // namespace com
