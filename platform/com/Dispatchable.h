#pragma once

#include "com/Variant.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace com {

class Dispatchable;

// The members of one class that can be reached by a name known only at run time.
// Names are matched without regard to case.
class DispatchTable {
public:
    using Method = std::function<Variant(Dispatchable& self, std::vector<Variant>& args)>;
    using Getter = std::function<Variant(Dispatchable& self)>;
    using Setter = std::function<void(Dispatchable& self, const Variant& value)>;
    // The put of a property that takes arguments (an index): the arguments, then the value.
    using IndexedSetter = std::function<void(Dispatchable& self, std::vector<Variant>& args, const Variant& value)>;

    struct Member {
        std::string name;
        Method method;
        Getter getter;
        Setter setter;
        IndexedSetter indexedSetter = {};
    };

    DispatchTable();
    ~DispatchTable();
    DispatchTable(const DispatchTable&);
    DispatchTable& operator=(const DispatchTable&);

    DispatchTable& method(std::string name, Method fn);
    DispatchTable& property(std::string name, Getter get, Setter set = {});
    // A property with arguments: its get is a method of the arguments, its put takes them and the value.
    DispatchTable& indexedProperty(std::string name, Method get, IndexedSetter set);
    // The number a caller that binds early uses for a member named in this table.
    DispatchTable& dispid(int32_t id, std::string name);
    // Takes over every member of a base class's table that this one does not define yet.
    DispatchTable& inherit(const DispatchTable& base);

    const Member* find(std::string_view name) const;
    const Member* findById(int32_t id) const;

    // Raises 450 unless args holds at least `minimum` and at most `maximum` values.
    static void checkArgs(const std::vector<Variant>& args, size_t minimum, size_t maximum);

private:
    class Map;
    std::unique_ptr<Map> members_;
};

// A table whose members receive the concrete class.
template <class C>
class DispatchTableFor : public DispatchTable {
public:
    DispatchTableFor& method(std::string name, std::function<Variant(C&, std::vector<Variant>&)> fn) {
        DispatchTable::method(std::move(name), [fn = std::move(fn)](Dispatchable& self, std::vector<Variant>& args) {
            return fn(dynamic_cast<C&>(self), args);
        });
        return *this;
    }
    DispatchTableFor& property(std::string name, std::function<Variant(C&)> get,
                               std::function<void(C&, const Variant&)> set = {}) {
        Setter setter;
        if (set)
            setter = [set = std::move(set)](Dispatchable& self, const Variant& v) { set(dynamic_cast<C&>(self), v); };
        DispatchTable::property(
            std::move(name), [get = std::move(get)](Dispatchable& self) { return get(dynamic_cast<C&>(self)); },
            std::move(setter));
        return *this;
    }
    DispatchTableFor& indexedProperty(std::string name, std::function<Variant(C&, std::vector<Variant>&)> get,
                                      std::function<void(C&, std::vector<Variant>&, const Variant&)> set) {
        DispatchTable::indexedProperty(
            std::move(name),
            [get = std::move(get)](Dispatchable& self, std::vector<Variant>& args) {
                return get(dynamic_cast<C&>(self), args);
            },
            [set = std::move(set)](Dispatchable& self, std::vector<Variant>& args, const Variant& v) {
                set(dynamic_cast<C&>(self), args, v);
            });
        return *this;
    }
    DispatchTableFor& dispid(int32_t id, std::string name) {
        DispatchTable::dispid(id, std::move(name));
        return *this;
    }
    DispatchTableFor& inherit(const DispatchTable& base) {
        DispatchTable::inherit(base);
        return *this;
    }
};

// Late binding by name: a class mixes this in and returns its static table.
class Dispatchable {
public:
    virtual ~Dispatchable();

    // Calls a method, or reads a property when the name is one (with no arguments);
    // an unknown name raises 438.
    Variant invoke(std::string_view name, std::vector<Variant>& args);
    Variant invoke(std::string_view name);
    // Writes a property; an unknown name raises 438, a read-only property 450.
    void invokePut(std::string_view name, const Variant& value);
    // Writes a property that takes arguments (an index) before the value; 450 for one that takes none.
    void invokePut(std::string_view name, std::vector<Variant>& args, const Variant& value);
    // The same by the member's number (DISPID); a number the class does not know raises 438. A
    // put passes a property's arguments (an index) before the value.
    Variant invokeById(int32_t dispid, std::vector<Variant>& args);
    void invokePutById(int32_t dispid, std::vector<Variant>& args, const Variant& value);
    bool hasMember(std::string_view name) const;

protected:
    virtual const DispatchTable& dispatchTable() const = 0;
};

} // namespace com
