#pragma once
// The WRITEREQUEST of a record.

#include "DescriptionReader/CSVD_Request.h"

namespace DescriptionReader {

class CSVD_writeRequest : public CSVD_Request {};

} // namespace DescriptionReader
