#pragma once
// Export and import of the data set through a frame stream.

#include <memory>

namespace fdt {

class Stream;

class IDtmImportExport {
public:
    virtual ~IDtmImportExport() = default;

    virtual bool Export(std::shared_ptr<Stream> stream) = 0;
    virtual bool Import(std::shared_ptr<Stream> stream) = 0;
};

} // namespace fdt
