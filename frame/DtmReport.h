#pragma once
// Plain-text reports of what a DTM tells its frame, for a person at a terminal: the DTM
// information (what the DTM is and the device types it serves) and a function list (the
// groups, functions, standard functions and documents, nested as the DTM groups them).

#include <iosfwd>
#include <string_view>

namespace frame {

class DtmReport {
public:
    // False, with the converter's reason on the stream, when the text is no such document.
    static bool printInformation(std::ostream& out, std::string_view dtmInformation);
    static bool printFunctions(std::ostream& out, std::string_view functions);
};

} // namespace frame
