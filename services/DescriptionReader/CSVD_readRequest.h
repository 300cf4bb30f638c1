#pragma once
// The READREQUEST of a record.

#include "DescriptionReader/CSVD_Request.h"

namespace DescriptionReader {

class CSVD_readRequest : public CSVD_Request {};

} // namespace DescriptionReader
