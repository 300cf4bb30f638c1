#pragma once

#include <string>

namespace os {

// The native name of a language id's primary language (its low 10 bits), as the system's locale
// information gives it ("English" for 9 and 1033, "Deutsch" for 7 and 1031); empty for a language
// the table does not know.
std::string nativeLanguageName(long languageId);

} // namespace os
