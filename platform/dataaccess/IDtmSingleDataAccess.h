#pragma once
// The frame's item-based reads and writes of single DTM parameters; answers come later through
// the frame's fdt::ISingleDataAccessResponse. Members keep their interface order.

#include <string>

namespace dataaccess {

class IDtmSingleDataAccess {
public:
    static constexpr const char* kInterfaceId = "{1AD0BD09-9D8F-4823-B4AA-887DB25DCBA4}";

    virtual ~IDtmSingleDataAccess() = default;

    // The item-info list document of the parameters open to single access; "" when none can be given.
    virtual std::string GetItemInfoList() = 0;
    // True when the request was accepted.
    virtual bool ReadRequest(const std::string& invokeId, const std::string& applicationId,
                             const std::string& itemInfoList) = 0;
    virtual bool WriteRequest(const std::string& invokeId, const std::string& applicationId,
                              const std::string& itemList) = 0;
};

} // namespace dataaccess
