#include "plinth/ResourceServer.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "xml/SchemaCache.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace plinth {

namespace {

std::string fileText(std::string_view resourcePath, long languageId) {
    std::string path(resourcePath);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + std::to_string(languageId) + ".xml";
}

bool isNumber(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

ResourceServer::ResourceServer() = default;
ResourceServer::~ResourceServer() = default;

std::string ResourceServer::GetText(long number, std::string_view resourcePath) {
    if (number < -32768 || number > 32767)
        return {};
    auto path = files_.find(resourcePath);
    if (path == files_.end())
        path = files_.emplace(std::string(resourcePath), Languages()).first;
    const long order[] = {languageId_, languageId_ & 1023, defaultLanguageId_};
    for (size_t i = 0; i < 3; ++i) {
        const long language = order[i];
        if ((i > 0 && language == order[0]) || (i > 1 && language == order[1]))
            continue; // that file was searched already
        const Texts& found = texts(path->second, resourcePath, language);
        auto it = found.find(number);
        if (it != found.end())
            return it->second;
    }
    return {};
}

const ResourceServer::Texts& ResourceServer::texts(Languages& files, std::string_view resourcePath, long languageId) {
    auto it = files.find(languageId);
    if (it == files.end())
        it = files.emplace(languageId, sharedFile(resourcePath, languageId)).first;
    return *it->second;
}

// Every DTM instance reads the same files: each thread keeps one copy of a file's texts while the
// file stays as it was read. A thread's servers never reach another thread's copies.
std::shared_ptr<const ResourceServer::Texts> ResourceServer::sharedFile(std::string_view resourcePath, long languageId) {
    struct Held {
        std::optional<os::FileStamp> state;
        std::shared_ptr<const Texts> texts;
    };
    thread_local std::unordered_map<std::string, Held> held;
    thread_local const auto none = std::make_shared<const Texts>();
    const auto file = os::nativePath(fileText(resourcePath, languageId));
    const auto state = os::fileStamp(file);
    if (!state)
        return none;
    Held& entry = held[file.string()];
    if (entry.texts && entry.state == state)
        return entry.texts;
    auto texts = std::make_shared<const Texts>(readFile(file));
    // A file rewritten while it was read is read again next time.
    entry = {os::fileStamp(file) == state ? state : std::nullopt, texts};
    return texts;
}

ResourceServer::Texts ResourceServer::readFile(const std::filesystem::path& file) {
    Texts result;
    if (!os::fileExists(file))
        return result;
    xml::SchemaCache parser;
    xml::Document document;
    if (!parser.ParseFile(file, document)) {
        os::Debugger::output("ResourceServer: " + file.string() + " cannot be read: " + parser.ParseErrorText(document));
        return result;
    }
    const xml::Node root = document.documentElement();
    if (!root)
        return result;
    for (const xml::Node& text : root.selectNodes("Text")) {
        const xml::Node id = text.getNamedItem("id");
        if (!id)
            continue;
        const std::string idText = id.text();
        long number = 0;
        if (!com::resumeNext([&] { number = com::CLng(com::Variant(idText)); }))
            continue;
        result.emplace(number, text.text());
    }
    return result;
}

std::vector<long> ResourceServer::LanguageIds(const std::vector<std::string>& resourcePaths) const {
    std::vector<long> ids;
    for (const std::string& path : resourcePaths) {
        const auto folder = os::nativePath(path);
        if (!os::folderExists(folder))
            continue;
        for (const auto& file : os::filesOfFolder(folder)) {
            const std::string stem = file.stem().string();
            if (com::equalsNoCase(file.extension().string(), ".xml") && isNumber(stem) && stem.size() < 10)
                ids.push_back(std::stol(stem));
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace plinth
