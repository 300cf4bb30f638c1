#pragma once

#include "frame/host/DataSetChanges.h"

#include "os/FileIdentity.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace plinth {
class PropertyBag;
}

namespace frame {

// The persisted DTM instances of a project folder: one file per system tag,
// "<tag>.dtm.xml", holding the DTM's ProgID and its property bag:
//
//   <DtmInstance systemTag="TT-101" progId="PandevDtm.Main">
//     <Property name="DtmDataSet">...</Property>
//   </DtmInstance>
//
// A tag is written into the file name with every character other than a letter, a digit,
// "-" and "_" as "%" and two hex digits, so no tag can name a file outside the folder.
// A file is replaced through a temporary file, so an interrupted save leaves the old one.
//
// The store records each file as it reads it (which file, in what state, and its text), and
// writes over a file only while it is still in that state, checked under the file's exclusive
// lock: two programs that opened one instance never store over each other's work unseen. A
// file that another program changed since, or holds now, is refused, naming it and what of this
// program's changes was not kept (the data set's changed values); it stays as that program left
// it, and so it does, without a word, when this store has nothing new to put there (the text is
// the one it read). A file is written back only as a regular file: a link, a pipe or a folder at
// its name is refused by name. Every refusal says its cause in the system's words (no space, a
// read-only file system) and what was not kept; a save of the text the file holds writes nothing.
// A data set that holds every value the other program changed (the clients of one project pass
// their changes on to each other) is written over its file: nothing of that program's work is
// lost; a refusal names as not kept only the values a user gave that the file does not hold.
//
// What the device gives again at every read (its running clock, counters, identity, status,
// process values, named by the DTM) and the record of where those came from are no user's work: a
// data set that differs from the file as read only in them is not written over a file another
// program changed since, and refuses nothing; another program's change of them needs no keeping.
class InstanceStore {
public:
    explicit InstanceStore(std::filesystem::path projectFolder);

    const std::filesystem::path& projectFolder() const { return m_folder; }
    std::filesystem::path fileOf(std::string_view systemTag) const;
    // The tag as it appears in file and folder names.
    static std::string encode(std::string_view systemTag);

    bool contains(std::string_view systemTag) const;
    // Raises com::Error when the file cannot be written, or when another program changed it since
    // this store read or wrote it (a file this store never read counts as read absent), and the
    // bag holds work of the user's: more than the values the device gives at every read
    // (deviceGiven) and those this run read and no one changed since (readHere). A bag without
    // such work is not written over another program's file, without a word; when the file cannot
    // be written at all, the answer is why, for the user to hear (nothing of theirs was lost).
    // Empty otherwise. Another program's change is kept unless it is of deviceGiven alone: its
    // record cannot tell what its device gave from what its user wrote to the device.
    std::string save(std::string_view systemTag, const std::string& progId, const plinth::PropertyBag& bag,
                     const DataSetChanges::DeviceGiven& deviceGiven = {},
                     const DataSetChanges::DeviceGiven& readHere = {}) const;
    // The names of the device's values of a data set: those it gives at every read, and those this
    // run read and no one changed since.
    // And the values its user gave in this run that it still holds, when the DTM can tell: then
    // they alone are work, whether a file was read or not (a new data set's own defaults and the
    // DTM's marks are not).
    struct DeviceValues {
        DataSetChanges::DeviceGiven everyRead;
        DataSetChanges::DeviceGiven readHere;
        std::optional<DataSetChanges::DeviceGiven> work;
    };
    // The same, with the names of the device's values asked for only when the file is refused:
    // a save that writes its file never needs them.
    using DeviceValuesSource = std::function<DeviceValues()>;
    std::string save(std::string_view systemTag, const std::string& progId, const plinth::PropertyBag& bag,
                     const DeviceValuesSource& deviceValues) const;
    // Nothing when no file exists; raises com::Error when it exists but cannot be read. Either way
    // the file is recorded as read, for the next save's check.
    std::optional<plinth::PropertyBag> load(std::string_view systemTag, std::string* progId = nullptr) const;
    // The text of an instance's file: a root "DtmInstance" (systemTag, progId) holding one
    // "Property" (name) per property, its bytes in Base64.
    static std::string instanceText(std::string_view systemTag, std::string_view progId, const plinth::PropertyBag& bag);

private:
    // What the store last read or wrote of a file: which file it was (nothing: none) and its text.
    struct Seen {
        std::optional<os::FileIdentity> identity;
        std::string text;
    };
    // The property bag of an instance's text; raises com::Error naming the file when the text is no
    // instance.
    static plinth::PropertyBag bagOf(const std::filesystem::path& file, std::string_view fileBytes,
                                     std::string* progId = nullptr);
    // What of the bag a refused save did not keep, compared with the file as this store saw it and
    // as it is now (empty when it could not be read): " Not kept: ..." naming the changed values
    // of a data set a user gave that the file does not hold now; empty when nothing can be told.
    // With the DTM's word on its work, only those values are named.
    static std::string unkeptText(const std::filesystem::path& file, const Seen& seen, const std::string& now,
                                  const plinth::PropertyBag& bag, const DataSetChanges::DeviceGiven& deviceGiven,
                                  const DataSetChanges::DeviceGiven* work = nullptr);
    // Whether every property of the bag that differs from the file as read and as it is now is a
    // data set whose changes can be told: only then does an empty unkeptText mean nothing is lost.
    static bool toldWhole(const std::filesystem::path& file, const Seen& seen, const Seen& now,
                          const plinth::PropertyBag& bag);
    // Whether the bag holds more than the file as this store read it but the device's values.
    static bool holdsWork(const std::filesystem::path& file, const Seen& seen, const plinth::PropertyBag& bag,
                          const DataSetChanges::DeviceGiven& deviceGiven);
    // Whether the bag holds every change the file's other writer made since this store saw it.
    static bool holdsChangesOf(const std::filesystem::path& file, const Seen& seen, const Seen& now,
                               const plinth::PropertyBag& bag, const DataSetChanges::DeviceGiven& deviceGiven);
    // Writes a file of the project folder, making the folder when it is missing, when approve
    // allows it with the file's exclusive lock held; the identity written. failure says why not:
    // operation_canceled when declined, operation_would_block when another program holds the file,
    // os::notARegularFile() for a link, pipe or folder at its name, or the system's failure.
    os::FileIdentity writeInFolder(const std::filesystem::path& file, std::string_view bytes,
                                   const std::function<bool(const std::optional<os::FileIdentity>&)>& approve,
                                   std::error_code& failure) const;

    std::filesystem::path m_folder;
    mutable bool m_folderMade = false;
    // By file name; a save and a load record here, so a const store still keeps its record.
    mutable std::map<std::string, Seen, std::less<>> m_seen;
};

} // namespace frame
