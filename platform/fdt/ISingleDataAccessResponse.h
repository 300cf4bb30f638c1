#pragma once
// The frame's receiver of single-data-access answers (item lists as documents).

#include <string>

namespace fdt {

class ISingleDataAccessResponse {
public:
    virtual ~ISingleDataAccessResponse() = default;

    virtual void OnReadResponse(const std::string& invokeId, const std::string& itemList) = 0;
    virtual void OnWriteResponse(const std::string& invokeId, const std::string& itemList) = 0;
};

} // namespace fdt
