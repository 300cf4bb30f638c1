#pragma once
// The countries by their two-letter codes (ISO 3166-1 alpha-2) with their English short names:
// the name of a code for the documentation and the configuration page, the code of a name for
// what the page's country list shows, and that list itself.

#include "com/Collection.h"
#include "com/Object.h"

#include <string>
#include <string_view>

namespace fdt {

class CountryCodeTable : public com::Object {
public:
    struct Country {
        std::string code; // "DE"
        std::string name; // "Germany"
    };
    using CountryList = com::Collection<Country>;

    // The name of an upper-case two-letter code; the empty text for a code that names no country.
    std::string countryName(std::string_view code) const;
    // The code of a country's name, compared exactly; the empty text for any other text.
    std::string countryCode(std::string_view name) const;
    // Appends one entry per country, in the order of the codes, each under its code as key.
    void fillCountryList(CountryList& list) const;
};

} // namespace fdt
