/*
 * Helpers for finding a device type's XML files, for moving text in and out of byte arrays, and
 * for dates, waiting and instance numbers. A file lookup builds candidate names in order of
 * preference and takes the first that exists. DeviceXmlFilesOfKind lists what lies in the
 * directory under looser conditions, and WhyDeviceXmlFileIsNotTaken measures one such name against
 * the lookup's rule, so a change to the candidate names must be made in both places. The one
 * variable kept here between calls is the instance counter, separate for each thread.
 */
#include "core/dtm/PandevTools.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"

#include "core/dtm/PandevResources.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace PandevDtm {

namespace {

// One below the int32_t maximum, so that id + 1 in NextInstanceId still fits: after 2147483646 the
// counter holds 2147483647, which the next call turns back into 1.
constexpr int32_t kLastInstanceId = 2147483646;

// Zero lies outside the valid range, so a thread's first call gives 1. Threads count separately,
// so two of them can hand out the same number.
thread_local int32_t nextInstanceId = 0;

// Puts "_" after each number, the last one included: {10, 20, 1, 1033} with "cmd" gives
// "10_20_1_1033_cmd.xml".
std::string joinedName(std::initializer_list<int32_t> numbers, std::string_view kind) {
    std::string name;
    for (const int32_t number : numbers) {
        name += std::to_string(number);
        name += '_';
    }
    name += kind;
    name += ".xml";
    return name;
}

// The date rounded to the whole second, as the calendar fields read it.
com::DateParts wholeSecondParts(const com::Date& date) {
    // A date value counts days of 86400 seconds. Rounding the total before it is split carries
    // 59.6 seconds over into the next minute; rounding the seconds field alone would give 60.
    const double seconds = std::round(date.value() * 86400.0);
    com::DateParts parts = com::Date(seconds / 86400.0).parts();
    // The division can leave the seconds a hair below a whole number, and the cast in
    // DateToSystemTime cuts off fractions: 29.9999 would become 29.
    parts.second = std::round(parts.second);
    return parts;
}

} // namespace

std::string DeviceXmlFileName(int32_t manufacturerId, int32_t deviceType, int16_t revision, int16_t languageId,
                              std::string_view kind) {
    return joinedName({manufacturerId, deviceType, revision, languageId}, kind);
}

std::string DeviceXmlFileNameWithoutRevision(int32_t manufacturerId, int32_t deviceType, int16_t languageId,
                                             std::string_view kind) {
    return joinedName({manufacturerId, deviceType, languageId}, kind);
}

namespace {

// The order of the names is their priority. The path is answered with its backslash; the form
// nativePath makes serves the existence check alone.
std::string firstExistingFile(std::string_view directory, std::initializer_list<std::string> names) {
    for (const auto& name : names) {
        std::string path(directory);
        path += '\\';
        path += name;
        // Starts as false for each name, so an error swallowed below counts as a miss and the next
        // name is tried.
        bool exists = false;
        // An unreadable directory simply holds no file.
        com::resumeNext([&] { exists = os::fileExists(os::nativePath(path)); });
        if (exists) {
            return path;
        }
    }
    return {};
}

} // namespace

std::string FindDeviceXmlFile(std::string_view directory, std::string_view kind, int32_t manufacturerId,
                              int32_t deviceType, int16_t languageId, int16_t defaultLanguageId, int16_t revision) {
    return firstExistingFile(directory,
                             {
                                 DeviceXmlFileName(manufacturerId, deviceType, revision, languageId, kind),
                                 DeviceXmlFileName(manufacturerId, deviceType, revision, defaultLanguageId, kind),
                                 DeviceXmlFileNameWithoutRevision(manufacturerId, deviceType, languageId, kind),
                                 DeviceXmlFileNameWithoutRevision(manufacturerId, deviceType, defaultLanguageId, kind),
                             });
}

bool NamesMajorVersion(std::string_view versionText) {
    return std::count(versionText.begin(), versionText.end(), '.') == 1;
}

std::string FindDeviceXmlFile(std::string_view directory, std::string_view kind, int32_t manufacturerId,
                              int32_t deviceType, int16_t languageId, int16_t defaultLanguageId,
                              std::string_view versionText) {
    // "2.1" gives 2, and "3" gives 1, the version the second list below starts with. A text with
    // one dot but no number before it, such as "x.1", raises the conversion error here, before a
    // file is looked for.
    const int16_t major = MajorVersionNumber(versionText);
    if (NamesMajorVersion(versionText)) {
        // The int16_t argument picks the overload that takes a revision, so this is no recursion.
        return FindDeviceXmlFile(directory, kind, manufacturerId, deviceType, languageId, defaultLanguageId, major);
    }
    // The editors save a device type without a version under major version 1; files named with
    // major version 0 for it stay found.
    return firstExistingFile(directory,
                             {
                                 DeviceXmlFileName(manufacturerId, deviceType, major, languageId, kind),
                                 DeviceXmlFileName(manufacturerId, deviceType, major, defaultLanguageId, kind),
                                 DeviceXmlFileName(manufacturerId, deviceType, 0, languageId, kind),
                                 DeviceXmlFileName(manufacturerId, deviceType, 0, defaultLanguageId, kind),
                                 DeviceXmlFileNameWithoutRevision(manufacturerId, deviceType, languageId, kind),
                                 DeviceXmlFileNameWithoutRevision(manufacturerId, deviceType, defaultLanguageId, kind),
                             });
}

std::vector<std::string> DeviceXmlFilesOfKind(std::string_view directory, std::string_view kind,
                                              int32_t manufacturerId, int32_t deviceType) {
    // The closing "_" keeps device type 20 from matching files of type 201. Digits and "_" have no
    // case, so the prefix needs no folding, unlike the suffix.
    const std::string prefix = std::to_string(manufacturerId) + "_" + std::to_string(deviceType) + "_";
    const std::string suffix = com::foldCase("_" + std::string(kind) + ".xml");
    std::vector<std::string> names;
    com::resumeNext([&] {
        for (const auto& path : os::filesOfFolder(os::nativePath(std::string(directory)))) {
            const std::string name = path.filename().string();
            const std::string folded = com::foldCase(name);
            // Demanding more than both lengths together keeps prefix and suffix from sharing a
            // "_": "10_20_cmd.xml" has 13 characters against 6 + 8, and is left out although both
            // ends match.
            if (folded.size() > prefix.size() + suffix.size() && folded.starts_with(prefix) &&
                folded.ends_with(suffix)) {
                // The name goes out in its own spelling; the folded copy serves the comparison.
                names.push_back(name);
            }
        }
    });
    return names;
}

std::string WhyDeviceXmlFileIsNotTaken(std::string_view name, int16_t languageId, int16_t defaultLanguageId,
                                       std::string_view versionText) {
    // "10_20_2_1033_cmd.xml" splits into five parts with the major version at index 2; without the
    // version there are four.
    const auto parts = com::Split(name, "_");
    if (parts.size() != 4 && parts.size() != 5) {
        return "its name has neither the form <manufacturer>_<device type>_<major version>_<language>_<kind>.xml "
               "nor <manufacturer>_<device type>_<language>_<kind>.xml";
    }
    // The language stands just before the kind in both forms, so it is counted from the end.
    const std::string& language = parts[parts.size() - 2];
    if (parts.size() == 5) {
        const std::string& major = parts[2];
        const int16_t wanted = MajorVersionNumber(versionText);
        // Version 0 is accepted just where the lookup by version text tries it too.
        const bool alsoZero = !NamesMajorVersion(versionText);
        // Compared as text, because the lookup builds its names with std::to_string: a file marked
        // "01" is not found for version 1. The version is tested before the language, so a file
        // wrong in both is reported for its version.
        if (major != std::to_string(wanted) && !(alsoZero && major == "0")) {
            // A version text that names no major version (the DTM's own, which a device type
            // without a version of its own carries) says nothing of the files: only the major
            // version looked for is named then.
            if (alsoZero)
                return "it is made for major version " + major + ", while the device type looks for major version " +
                       std::to_string(wanted) + " (or 0)";
            return "it is made for major version " + major + ", while the device type's version \"" +
                   std::string(versionText) + "\" looks for major version " + std::to_string(wanted);
        }
    }
    if (language != std::to_string(languageId) && language != std::to_string(defaultLanguageId)) {
        const std::string looked = languageId == defaultLanguageId
                                       ? std::to_string(languageId)
                                       : std::to_string(languageId) + " or " + std::to_string(defaultLanguageId);
        return "it is made for language " + language + ", while the DTM looks for language " + looked;
    }
    return {};
}

std::string BytesToString(const std::vector<uint8_t>& bytes, int16_t offset, int16_t count) {
    std::string ansi;
    // The index is computed as int, so offset + i cannot wrap at 32767. A count of zero or less
    // gives empty text.
    for (int i = 0; i < count; ++i) {
        const int index = offset + i;
        if (index < 0 || static_cast<size_t>(index) >= bytes.size()) {
            return {};
        }
        // A NUL is skipped and does not end the text: the bytes 65, 0, 66 give "AB".
        if (bytes[static_cast<size_t>(index)] != 0) {
            ansi += static_cast<char>(bytes[static_cast<size_t>(index)]);
        }
    }
    return com::ansiToUtf8(ansi);
}

void StringToBytes(std::string_view text, int16_t offset, std::vector<uint8_t>& bytes, int16_t lastIndex) {
    const std::string ansi = com::utf8ToAnsi(text);
    // lastIndex is an index and not a count, so 3 stores up to four bytes. Bytes past the end of a
    // shorter text keep their old values, and no terminator is added.
    for (int i = 0; i <= lastIndex; ++i) {
        const int index = offset + i;
        if (static_cast<size_t>(i) >= ansi.size() || index < 0 || static_cast<size_t>(index) >= bytes.size()) {
            return;
        }
        bytes[static_cast<size_t>(index)] = static_cast<uint8_t>(ansi[static_cast<size_t>(i)]);
    }
}

bool IsConstantName(std::string_view name) {
    const size_t first = name.find_first_not_of(' ');
    return first != std::string_view::npos && name[first] == '$';
}

uint8_t ConstantByteValue(std::string_view name) {
    if (!IsConstantName(name)) {
        return 0;
    }
    // IsConstantName has made sure that a "$" is there to find. Blanks around the number are
    // trimmed: " $ 65" gives 65.
    const std::string_view rest = name.substr(name.find('$') + 1);
    const int16_t number = com::CInt(com::Variant(com::Trim(rest)));
    // Without this test -1 would pass the comparison below and be cast to 255.
    if (number < 0) {
        com::raise(com::err::Overflow);
    }
    return number <= 255 ? static_cast<uint8_t>(number) : 0;
}

std::shared_ptr<com::Collection<std::string>> SplitToCollection(std::string_view text, std::string_view separator) {
    auto pieces = std::make_shared<com::Collection<std::string>>();
    // An empty separator has to be turned away: it would be found at start each time, start would
    // never advance, and the loop would not end.
    if (separator.empty() || text.find(separator) == std::string_view::npos) {
        return pieces;
    }
    size_t start = 0;
    // With ";" the text "a;;b" gives "a", an empty piece and "b". For "a;" start reaches the
    // text's size after "a", which ends the loop without a last empty piece.
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces->Add(std::string(text.substr(start)));
            break;
        }
        pieces->Add(std::string(text.substr(start, end - start)));
        start = end + separator.size();
    }
    return pieces;
}

void DateToSystemTime(const com::Date& date, SystemTime& record) {
    const com::DateParts parts = wholeSecondParts(date);
    record.year = static_cast<uint16_t>(parts.year);
    record.month = static_cast<uint16_t>(parts.month);
    record.day = static_cast<uint16_t>(parts.day);
    record.hour = static_cast<uint16_t>(parts.hour);
    record.minute = static_cast<uint16_t>(parts.minute);
    record.second = static_cast<uint16_t>(parts.second);
}

com::Date SystemTimeToDate(const SystemTime& record) {
    return com::Date::fromParts(record.year, record.month, record.day, record.hour, record.minute, record.second);
}

com::Date UtcNow() {
    SystemTime local;
    DateToSystemTime(com::Date::now(), local);
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, while the record holds the full year and
    // months from 1; the way back below undoes both shifts.
    fields.tm_year = local.year - 1900;
    fields.tm_mon = local.month - 1;
    fields.tm_mday = local.day;
    fields.tm_hour = local.hour;
    fields.tm_min = local.minute;
    fields.tm_sec = local.second;
    fields.tm_isdst = -1; // the zone's own rule for that date
    // mktime reads the fields as local time and gives the instant, which gmtime_r then splits into
    // UTC fields.
    const std::time_t instant = std::mktime(&fields);
    std::tm utc{};
    if (instant == static_cast<std::time_t>(-1) || gmtime_r(&instant, &utc) == nullptr) {
        return SystemTimeToDate(local); // no zone information: local and UTC coincide
    }
    return com::Date::fromParts(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                                utc.tm_sec);
}

void WaitMilliseconds(int32_t milliseconds, bool pumpMessages) {
    auto& loop = os::MessageLoop::current();
    const int64_t start = loop.clock()->nowMs();
    do {
        // Elapsed time is read from the clock and not counted in sleeps, so a sleep that takes
        // longer does not add up. With 5 the loop ends at the first reading of 6 ms or more.
        loop.sleep(1, pumpMessages);
    } while (loop.clock()->nowMs() - start <= milliseconds);
}

int32_t NextInstanceId() {
    int32_t id = nextInstanceId;
    // Catches the untouched counter of a new thread, the value after the last number, and whatever
    // SetNextInstanceId stored.
    if (id < 1 || id > kLastInstanceId) {
        id = 1;
    }
    nextInstanceId = id + 1;
    return id;
}

// The caller owns the object. Leaving resets the caller's pointer to null, so leaving twice with
// the same pointer does nothing more.
std::unique_ptr<CriticalSection> EnterNewCriticalSection() { return std::make_unique<CriticalSection>(); }

void LeaveCriticalSectionAndDelete(std::unique_ptr<CriticalSection>& section) { section.reset(); }

namespace testing {
// Stores the value unchecked, for the calling thread alone: after 7 the next number is 7, after 0
// or 2147483647 it is 1.
void SetNextInstanceId(int32_t next) { nextInstanceId = next; }
} // namespace testing

} // namespace PandevDtm
