#include "frame/host/InstanceStore.h"

#include "frame/host/DataSetChanges.h"

#include "com/Error.h"
#include "os/FileReplacement.h"
#include "os/Files.h"
#include "plinth/PropertyBag.h"
#include "xml/AttributeText.h"
#include "xml/Base64.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <cstdio>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace frame {

namespace {

constexpr const char* kInstanceStoreSource = "InstanceStore";

// Why a save was refused, in the words the user reads: the file is named, and the cause is the
// system's for it.
std::string refusalText(const std::filesystem::path& file, const std::error_code& failure) {
    if (failure == std::errc::operation_canceled)
        return "The file " + file.string() +
               " was replaced or changed by another program since this program read it; it was not overwritten.";
    if (failure == std::errc::operation_would_block)
        return "The file " + file.string() + " is held by another program; it was not overwritten.";
    if (failure == os::notARegularFile())
        return file.string() + " is " + os::foundBy(failure) + ", not a regular file; nothing was written there.";
    return "The file " + file.string() + " could not be written: " + failure.message() + ".";
}

// The number a refusal raises: another program's file is denied to this one, a failed write
// raises what its failure does.
long refusalNumber(const std::error_code& failure) {
    if (failure == std::errc::operation_canceled || failure == std::errc::operation_would_block)
        return com::err::PermissionDenied;
    return failure.category() == std::generic_category() ? com::fileErrorNumber(failure) : com::err::PathFileAccessError;
}

// The size of an instance's text when no attribute needs escaping; enough for the text of a
// data set, which is almost all Base64.
std::size_t textSizeOf(std::string_view systemTag, std::string_view progId,
                       const std::vector<plinth::PropertyBag::Property>& properties) {
    constexpr std::size_t kRoot = sizeof "<DtmInstance systemTag=\"\" progId=\"\"></DtmInstance>\r\n";
    constexpr std::size_t kProperty = sizeof "<Property name=\"\"></Property>";
    std::size_t size = kRoot + systemTag.size() + progId.size();
    for (const auto& [name, value] : properties)
        size += kProperty + name.size() + (value.size() + 2) / 3 * 4;
    return size;
}

} // namespace

InstanceStore::InstanceStore(std::filesystem::path projectFolder) : m_folder(std::move(projectFolder)) {}

std::string InstanceStore::encode(std::string_view systemTag) {
    std::string out;
    for (unsigned char c : systemTag) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::filesystem::path InstanceStore::fileOf(std::string_view systemTag) const {
    return m_folder / (encode(systemTag) + ".dtm.xml");
}

bool InstanceStore::contains(std::string_view systemTag) const {
    return os::fileExists(fileOf(systemTag));
}

std::string InstanceStore::save(std::string_view systemTag, const std::string& progId, const plinth::PropertyBag& bag,
                                const DataSetChanges::DeviceGiven& deviceGiven,
                                const DataSetChanges::DeviceGiven& readHere) const {
    return save(systemTag, progId, bag, [&] { return DeviceValues{deviceGiven, readHere, std::nullopt}; });
}

std::string InstanceStore::save(std::string_view systemTag, const std::string& progId, const plinth::PropertyBag& bag,
                                const DeviceValuesSource& deviceValues) const {
    const auto file = fileOf(systemTag);
    const std::string key = file.filename().string();
    std::string text = instanceText(systemTag, progId, bag);
    // A file this store never read counts as read absent: it overwrites nothing it did not see.
    const Seen seen = m_seen.count(key) ? m_seen.at(key) : Seen{};
    // The file holds this text already, as this store read or wrote it: there is nothing to write,
    // and a full disk or a read-only project refuses nothing.
    if (seen.identity && text == seen.text && !os::isLink(file) && os::fileIdentity(file) == seen.identity)
        return {};
    // The write replaces the file whole or not at all: a failed save keeps the last data set.
    std::error_code failure;
    const auto written = writeInFolder(
        file, text,
        [&](const std::optional<os::FileIdentity>& now) {
            // A file that is gone holds nobody's work; the save writes it again.
            return !now || now == seen.identity;
        },
        failure);
    if (!failure) {
        m_seen[key] = Seen{written, std::move(text)};
        return {};
    }
    // Another program's file stays. Saving the text this store read, or one that differs from it
    // only in what the device gives at every read, would only have undone that program's work:
    // nothing of the user's is lost, and nothing is said. A file that cannot be written at all (a
    // read-only or full project) loses nothing of the user's either; the user hears once that the
    // device's values were not stored.
    const bool othersFile = failure == std::errc::operation_canceled || failure == std::errc::operation_would_block;
    if (othersFile && text == seen.text)
        return {};
    const DeviceValues device = deviceValues();
    const DataSetChanges::DeviceGiven& deviceGiven = device.everyRead;
    // What of this data set the device gave: what it gives at every read, and what this run read.
    DataSetChanges::DeviceGiven given = deviceGiven;
    given.insert(device.readHere.begin(), device.readHere.end());
    // The DTM's word on what its user gave decides what is work, a file read or not; without it
    // only a file read tells the device's values from the rest.
    const DataSetChanges::DeviceGiven* work = device.work ? &*device.work : nullptr;
    const bool holdsAny = work ? !unkeptText(file, seen, std::string(), bag, given, work).empty()
                               : seen.text.empty() || holdsWork(file, seen, bag, given);
    if (!holdsAny)
        return othersFile ? std::string() : refusalText(file, failure);
    // A data set that holds every change the other program made (a client of the same project
    // passes its changes on) loses none of its work when written over it.
    std::optional<Seen> now;
    if (othersFile) {
        com::resumeNext([&] {
            os::FileIdentity identity;
            std::string bytes = os::readFile(file, identity);
            now = Seen{identity, std::move(bytes)};
        });
    }
    if (now && failure == std::errc::operation_canceled && holdsChangesOf(file, seen, *now, bag, deviceGiven)) {
        std::error_code overFailure;
        const auto over = writeInFolder(
            file, text, [&](const std::optional<os::FileIdentity>& current) { return current == now->identity; },
            overFailure);
        if (!overFailure) {
            m_seen[key] = Seen{over, std::move(text)};
            return {};
        }
    }
    // Any other refusal is said with its cause, and what is lost by name: the values the user gave
    // since this program read the file, and that the file does not hold now. Another program's
    // file that holds every one of them keeps nothing of this save's from the user: no refusal.
    const std::string unkept = unkeptText(file, seen, now ? now->text : std::string(), bag, given, work);
    if (othersFile && now && unkept.empty() && toldWhole(file, seen, *now, bag))
        return {};
    com::raise(refusalNumber(failure), kInstanceStoreSource, refusalText(file, failure) + unkept);
}

bool InstanceStore::toldWhole(const std::filesystem::path& file, const Seen& seen, const Seen& now,
                              const plinth::PropertyBag& bag) {
    plinth::PropertyBag read;
    plinth::PropertyBag current;
    if (com::trap([&] {
            if (!seen.text.empty())
                read = bagOf(file, seen.text);
            current = bagOf(file, now.text);
        }))
        return false;
    for (const auto& [name, mine] : bag.Properties()) {
        const std::string theirs = current.ReadProperty(name);
        if (mine == theirs || mine == read.ReadProperty(name))
            continue;
        if (!DataSetChanges::isDocument(mine) || !DataSetChanges::isDocument(theirs))
            return false;
    }
    return true;
}

bool InstanceStore::holdsWork(const std::filesystem::path& file, const Seen& seen, const plinth::PropertyBag& bag,
                              const DataSetChanges::DeviceGiven& deviceGiven) {
    plinth::PropertyBag read;
    if (com::trap([&] { read = bagOf(file, seen.text); }))
        return true;
    for (const auto& [name, mine] : bag.Properties())
        if (DataSetChanges::holdsWork(read.ReadProperty(name), mine, deviceGiven))
            return true;
    // A property this data set no longer has is a change of it too.
    for (const auto& [name, before] : read.Properties())
        if (!bag.Contains(name))
            return true;
    return false;
}

bool InstanceStore::holdsChangesOf(const std::filesystem::path& file, const Seen& seen, const Seen& now,
                                   const plinth::PropertyBag& bag, const DataSetChanges::DeviceGiven& deviceGiven) {
    plinth::PropertyBag read;
    plinth::PropertyBag current;
    if (seen.text.empty() || com::trap([&] {
            read = bagOf(file, seen.text);
            current = bagOf(file, now.text);
        }))
        return false;
    for (const auto& [name, theirs] : current.Properties()) {
        const std::string before = read.ReadProperty(name);
        const std::string mine = bag.ReadProperty(name);
        if (theirs == before || theirs == mine)
            continue;
        if (!DataSetChanges::holdsChanges(before, theirs, mine, deviceGiven))
            return false;
    }
    return true;
}

os::FileIdentity InstanceStore::writeInFolder(const std::filesystem::path& file, std::string_view bytes,
                                              const std::function<bool(const std::optional<os::FileIdentity>&)>& approve,
                                              std::error_code& failure) const {
    // The folder is made once, not looked up at every save; one removed since is made again.
    if (!m_folderMade) {
        os::createFolderChain(m_folder);
        m_folderMade = true;
    }
    // Written back only as the regular file it was read as: a link, a pipe or a folder put at its
    // name is refused, never followed out of the project or written into.
    os::FileIdentity written;
    const os::FileReplacement how{.refuseHeld = true, .approve = approve, .written = &written, .regularOnly = true};
    failure = os::replaceFile(file, bytes, how);
    if (failure == std::errc::no_such_file_or_directory) {
        os::createFolderChain(m_folder);
        failure = os::replaceFile(file, bytes, how);
    }
    return written;
}

std::string InstanceStore::instanceText(std::string_view systemTag, std::string_view progId,
                                        const plinth::PropertyBag& bag) {
    // Written straight, as a tree of the same elements writes itself, into one text made large
    // enough at the start: a data set of tens of kilobytes is stored at every save.
    const auto properties = bag.Properties();
    std::string text;
    text.reserve(textSizeOf(systemTag, progId, properties));
    text += "<DtmInstance systemTag=\"";
    xml::appendAttributeText(text, systemTag);
    text += "\" progId=\"";
    xml::appendAttributeText(text, progId);
    text += '"';
    if (properties.empty()) {
        text += "/>\r\n";
        return text;
    }
    text += '>';
    for (const auto& [name, value] : properties) {
        text += "<Property name=\"";
        xml::appendAttributeText(text, name);
        text += '"';
        if (value.empty()) {
            text += "/>";
            continue;
        }
        // Base64 keeps the value byte for byte (an XML reader would fold its line ends).
        text += '>';
        xml::appendBase64(text, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
        text += "</Property>";
    }
    text += "</DtmInstance>\r\n";
    return text;
}

std::optional<plinth::PropertyBag> InstanceStore::load(std::string_view systemTag, std::string* progId) const {
    const auto file = fileOf(systemTag);
    const std::string key = file.filename().string();
    if (!os::fileExists(file)) {
        m_seen[key] = Seen{};
        return std::nullopt;
    }
    // Which file was read is taken as it is opened, before its first byte: a save that finds the
    // name holding it still writes over exactly what was read.
    os::FileIdentity identity;
    std::string fileBytes;
    if (const auto failure = com::trap([&] { fileBytes = os::readFile(file, identity); }))
        com::raise(failure->number(), kInstanceStoreSource, "Cannot read " + file.string() + ": " + failure->description());
    plinth::PropertyBag bag = bagOf(file, fileBytes, progId);
    m_seen[key] = Seen{identity, std::move(fileBytes)};
    return bag;
}

plinth::PropertyBag InstanceStore::bagOf(const std::filesystem::path& file, std::string_view fileBytes,
                                         std::string* progId) {
    xml::SchemaCache parser;
    xml::Document doc;
    if (!parser.ParseBytes(fileBytes, doc))
        com::raise(75, kInstanceStoreSource, "Cannot read " + file.string() + ": " + parser.ParseErrorText(doc));
    const xml::Node root = doc.selectSingleNode("DtmInstance");
    if (!root)
        com::raise(75, kInstanceStoreSource, "Cannot read " + file.string() + ": no DtmInstance element");
    if (progId) {
        const xml::Node id = root.getNamedItem("progId");
        *progId = id ? id.text() : std::string();
    }
    plinth::PropertyBag bag;
    for (const xml::Node& property : root.selectNodes("Property")) {
        const xml::Node name = property.getNamedItem("name");
        if (!name)
            continue;
        const auto bytes = xml::base64Decode(property.text());
        if (!bytes)
            com::raise(75, kInstanceStoreSource, "Cannot read " + file.string() + ": property " + name.text() + " is damaged");
        bag.WriteProperty(name.text(), std::string(bytes->begin(), bytes->end()));
    }
    return bag;
}

std::string InstanceStore::unkeptText(const std::filesystem::path& file, const Seen& seen, const std::string& now,
                                      const plinth::PropertyBag& bag, const DataSetChanges::DeviceGiven& deviceGiven,
                                      const DataSetChanges::DeviceGiven* work) {
    plinth::PropertyBag read;
    if (!seen.text.empty() && com::trap([&] { read = bagOf(file, seen.text); }))
        return {};
    plinth::PropertyBag current;
    if (!now.empty() && com::trap([&] { current = bagOf(file, now); }))
        current = plinth::PropertyBag();
    std::string unkept;
    for (const auto& [name, value] : bag.Properties()) {
        const std::string before = read.ReadProperty(name);
        if (value == before || (!now.empty() && value == current.ReadProperty(name)))
            continue;
        // Only the values a user gave are named, never the record of them or a property: what
        // the device gives it gives again at the next read.
        const std::string changes =
            work ? DataSetChanges::workText(before, value, current.ReadProperty(name), *work)
                 : DataSetChanges::textBeyond(before, value, current.ReadProperty(name), deviceGiven);
        if (!changes.empty())
            unkept += (unkept.empty() ? "" : ", ") + changes;
    }
    return unkept.empty() ? std::string() : " Not kept: " + unkept + ".";
}

} // namespace frame
