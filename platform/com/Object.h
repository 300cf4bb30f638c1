#pragma once

#include <memory>

namespace com {

// Base of every reference-counted object; ownership is a std::shared_ptr, back references weak.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();
};

} // namespace com
