#pragma once

#include "com/Object.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plinth {

// Texts by number in the user's language. A resource path is a folder holding one file per
// language, "<language id>.xml":
//
//   <Resources languageId="9">
//     <Text id="1001">Configuration</Text>
//   </Resources>
//
// A text is looked up in the file of the current language, then in the file of its primary
// language (the id And 1023), then in the file of the default language; a number that none of
// them holds answers the empty text. Files are read once per resource path and language; the
// texts of a file are shared read-only by every resource server of the thread while the file's
// size and time stay the same.
class ResourceServer : public com::Object {
public:
    static constexpr const char* kProgId = "PlinthDtm.ResourceServer";
    static constexpr const char* kClassId = "{6C1E4A93-0B7D-4F25-8A36-E91D2C5B7F04}";
    // English.
    static constexpr long kEnglish = 9;

    ResourceServer();
    ~ResourceServer() override;

    // number is a 16-bit resource id; resourcePath is a folder text as the system composes it.
    std::string GetText(long number, std::string_view resourcePath);

    long LanguageId() const { return languageId_; }
    void SetLanguageId(long id) { languageId_ = id; }
    long DefaultLanguageId() const { return defaultLanguageId_; }
    void SetDefaultLanguageId(long id) { defaultLanguageId_ = id; }

    // The language ids of the resource files found in the folders, ascending, each once.
    std::vector<long> LanguageIds(const std::vector<std::string>& resourcePaths) const;

    // Forgets the files read so far (after a resource file changed).
    void Reset() { files_.clear(); }

private:
    using Texts = std::unordered_map<long, std::string>;
    // The files read so far of one resource path, by language id.
    using Languages = std::unordered_map<long, std::shared_ptr<const Texts>>;
    // The texts of one file; empty when it is missing or cannot be read.
    static const Texts& texts(Languages& files, std::string_view resourcePath, long languageId);
    static std::shared_ptr<const Texts> sharedFile(std::string_view resourcePath, long languageId);
    static Texts readFile(const std::filesystem::path& file);

    long languageId_ = kEnglish;
    long defaultLanguageId_ = kEnglish;
    // Looked up by the path as given, without building a key per text.
    std::map<std::string, Languages, std::less<>> files_;
};

} // namespace plinth
