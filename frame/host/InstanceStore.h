#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
class InstanceStore {
public:
    explicit InstanceStore(std::filesystem::path projectFolder);

    const std::filesystem::path& projectFolder() const { return m_folder; }
    std::filesystem::path fileOf(std::string_view systemTag) const;
    // The tag as it appears in file and folder names.
    static std::string encode(std::string_view systemTag);

    bool contains(std::string_view systemTag) const;
    // Raises com::Error when the file cannot be written.
    void save(std::string_view systemTag, const std::string& progId, const plinth::PropertyBag& bag) const;
    // Nothing when no file exists; raises com::Error when it exists but cannot be read.
    std::optional<plinth::PropertyBag> load(std::string_view systemTag, std::string* progId = nullptr) const;
    // The text of an instance's file: a root "DtmInstance" (systemTag, progId) holding one
    // "Property" (name) per property, its bytes in Base64.
    static std::string instanceText(std::string_view systemTag, std::string_view progId, const plinth::PropertyBag& bag);

private:
    // Writes a file of the project folder, making the folder when it is missing.
    void writeInFolder(const std::filesystem::path& file, std::string_view bytes) const;

    std::filesystem::path m_folder;
    mutable bool m_folderMade = false;
};

} // namespace frame
