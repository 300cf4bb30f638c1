#pragma once

#include <string>
#include <string_view>

namespace PandevDtm {

// The DTM's own version text, the default of every service-entry read.
inline constexpr std::string_view DtmVersionText = "5.2.1.0";

// The service-entries file: the folder named by the environment variable ServiceEntriesPath,
// followed by "\Kestrin DTM\ServiceEntries\ServiceEntries.xml"; composed again once the
// environment changed (os::setEnv), and held for this thread until then.
const std::string& ServiceEntriesFilePath();

// The value of the first entry whose key equals the key exactly (case included); the default
// when the file cannot be loaded or has no such entry; empty text on an internal failure.
// Served from the one remembered read of the file (ServiceEntriesCache), which reads the file
// again when a second has passed on the message loop's clock.
std::string GetServiceEntry(std::string_view key, std::string_view defaultValue = DtmVersionText);

// Sets the value of every entry with the key (case included; none is added) and rewrites the
// loaded file in place. The lock file "ServiceEntries.xml.lock" beside the file is held from the
// read to the write, so two DTMs changing the file at once keep each other's change. False when
// the file cannot be loaded, locked (a debugger line says why) or written; never raises.
bool SetServiceEntry(std::string_view key, std::string_view value);

// Reads a value under the machine root of the registry: text up to its first NUL, a 32-bit
// number as decimal text; other types leave the value as passed. False with an empty value when
// the key or value is missing or the text does not fit 511 characters. Never raises.
bool ReadRegistryValue(std::string_view subKey, std::string_view valueName, std::string& value);

} // namespace PandevDtm
