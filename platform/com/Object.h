#pragma once

#include <memory>

namespace com {

// Base of every reference-counted object; ownership is a std::shared_ptr, back references weak.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Objects alive on this thread. A test compares it before and after a piece of work: any
    // difference is an object that outlived its release (a shared_ptr cycle, a forgotten reset).
    static long liveCount();
};

} // namespace com
