#pragma once
// Plain-text reports of what a DTM tells its frame, for a person at a terminal: the DTM
// information (what the DTM is and the device types it serves), a function list (the
// groups, functions, standard functions and documents, nested as the DTM groups them) and a
// data set (its variables, one a line).

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace frame {

class DtmReport {
public:
    // The text of a unit code held by the named variable; empty when the variable holds no unit code.
    using UnitText = std::function<std::string(std::string_view name, long code)>;
    // The variable that holds the unit code of the named value; empty when it has none.
    using UnitCodeOf = std::function<std::string(std::string_view value)>;

    // False, with the converter's reason on the stream, when the text is no such document.
    static bool printInformation(std::ostream& out, std::string_view dtmInformation);
    static bool printFunctions(std::ostream& out, std::string_view functions);
    // Whether the function list offers the function, in any of its groups.
    static bool offersFunction(std::string_view functions, long functionId);
    // Whether the list offers the function as one the DTM carries out itself (no page of its own:
    // the frame asks the DTM with InvokeFunctionRequest).
    static bool carriedOutByDtm(std::string_view functions, long functionId);
    // The variables of a parameter document in its order, "  NAME = value": numbers as the DTM
    // holds them, texts in quotes, dates and times in ISO form, bytes in hex, a unit code
    // followed by its text in brackets, and a value whose unit code the data set holds followed
    // by that unit's text ("  PV = 50 %"); a NaN shows "-/-", an infinity ">>>" or "<<<", as the
    // pages show them.
    static bool printDataSet(std::ostream& out, std::string_view parameters, const UnitText& unitText,
                             const UnitCodeOf& unitCodeOf = {});
};

} // namespace frame
