#pragma once

#include "com/Collection.h"
#include "com/Date.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PandevDtm {

// The kinds of definition files of a device type.
inline constexpr std::string_view CommandDefinitionKind = "cmd";
inline constexpr std::string_view ScreenDescriptionKind = "app";
inline constexpr std::string_view StatusTextKind = "dgn";

// The name of a definition file: "<manufacturer>_<device type>_<revision>_<language>_<kind>.xml".
std::string DeviceXmlFileName(int32_t manufacturerId, int32_t deviceType, int16_t revision, int16_t languageId,
                              std::string_view kind);
// The name without the revision: "<manufacturer>_<device type>_<language>_<kind>.xml".
std::string DeviceXmlFileNameWithoutRevision(int32_t manufacturerId, int32_t deviceType, int16_t languageId,
                                             std::string_view kind);

// The first existing definition file of the device type, as directory + "\" + name: with the
// revision in the language, then in the default language, then without the revision in the
// language and in the default language. Empty text when none exists.
std::string FindDeviceXmlFile(std::string_view directory, std::string_view kind, int32_t manufacturerId,
                              int32_t deviceType, int16_t languageId, int16_t defaultLanguageId, int16_t revision);

// Whether a device type's version text names a major version (it has exactly one ".").
bool NamesMajorVersion(std::string_view versionText);

// The first existing definition file of a device type with the given version text, as the editors
// name the files they save: under the text's major version (MajorVersionNumber, 1 when the text
// names none), for a text without a major version then under major version 0, then without the
// revision; each in the language, then in the default language. Every kind is found by this rule.
std::string FindDeviceXmlFile(std::string_view directory, std::string_view kind, int32_t manufacturerId,
                              int32_t deviceType, int16_t languageId, int16_t defaultLanguageId,
                              std::string_view versionText);

// The names of the files in the directory that begin "<manufacturer>_<device type>_" and end
// "_<kind>.xml" (without regard to case): the definition files of the kind that the device type
// could have. Empty when the directory cannot be read.
std::vector<std::string> DeviceXmlFilesOfKind(std::string_view directory, std::string_view kind,
                                              int32_t manufacturerId, int32_t deviceType);

// Why a definition file of the device type (a name DeviceXmlFilesOfKind gave) is not the one that
// FindDeviceXmlFile with the same version text and languages takes: "it is made for major version
// 2, while the device type's version "1.0" looks for major version 1" (a version text naming no
// major version is not quoted), "it is made for language 1031, ...", or that its name has none of
// the forms; empty when its name is one the lookup tries.
std::string WhyDeviceXmlFileIsNotTaken(std::string_view name, int16_t languageId, int16_t defaultLanguageId,
                                       std::string_view versionText);

// The characters (ANSI code page) of count bytes from the offset, NUL bytes left out; empty text
// when the range leaves the array.
std::string BytesToString(const std::vector<uint8_t>& bytes, int16_t offset, int16_t count);

// Stores the ANSI codes of the text's characters at bytes[offset + i] for i = 0..lastIndex; stops
// quietly at the end of the text or of the array.
void StringToBytes(std::string_view text, int16_t offset, std::vector<uint8_t>& bytes, int16_t lastIndex);

// A parameter name whose first non-blank character is "$" stands for a constant data byte.
bool IsConstantName(std::string_view name);
// The byte of a constant name ("$" and the number in decimal): 0..255 give the number, 256..32767
// give 0, and a name that is no constant gives 0. Raises a conversion error when the number is
// no whole number, negative or above 32767.
uint8_t ConstantByteValue(std::string_view name);

// The pieces of the text between separators, in order. A text without the separator gives an
// empty collection; a separator at the very end adds no empty piece.
std::shared_ptr<com::Collection<std::string>> SplitToCollection(std::string_view text, std::string_view separator);

// A calendar record of date and time fields.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// Sets year, month, day, hour, minute and second of the record; day of week and milliseconds
// stay as they were.
void DateToSystemTime(const com::Date& date, SystemTime& record);
// The date and time of the record's fields (milliseconds ignored).
com::Date SystemTimeToDate(const SystemTime& record);
// The current local time, to the whole second, converted to UTC.
com::Date UtcNow();

// Waits until more than the given milliseconds have passed on this thread's message loop clock,
// in steps of 1 ms (at least one); with pumpMessages the loop runs what falls due meanwhile.
void WaitMilliseconds(int32_t milliseconds, bool pumpMessages);

// The next instance number of this thread: 1, 2, ... 2147483646, then 1 again.
int32_t NextInstanceId();

// Marks a stretch of code; everything runs on one thread, so it serialises nothing.
class CriticalSection {};
std::unique_ptr<CriticalSection> EnterNewCriticalSection();
void LeaveCriticalSectionAndDelete(std::unique_ptr<CriticalSection>& section);

namespace testing {
// Sets the value that the next NextInstanceId call on this thread considers.
void SetNextInstanceId(int32_t next);
} // namespace testing

} // namespace PandevDtm
