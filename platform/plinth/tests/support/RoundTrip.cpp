/*
 * Supplies editor tests with definition files to load, a comparison of a file with its saved form,
 * and input that is damaged, unreadable or in another encoding. The comparison parses both files
 * and walks their element trees in step from the root, returning at the first mismatch with a path
 * to it. An empty string means that no difference was found at any level.
 */
#include "support/RoundTrip.h"

#include "com/Strings.h"
#include "xml/Document.h"
#include "xml/NamedNodeMap.h"
#include "xml/Node.h"
#include "xml/NodeList.h"
#include "xml/SchemaCache.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace plinth::testing {

namespace fs = std::filesystem;

namespace {

// The size test comes first because the subtraction would wrap around for a name shorter than the
// ending, such as "a.xml" against "_cmd.xml".
bool endsWithNoCase(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() && com::equalsNoCase(name.substr(name.size() - ending.size()), ending);
}

std::vector<xml::Node> elementsOf(const xml::Node& node) {
    std::vector<xml::Node> out;
    // Text and comments are passed over, so a change of indentation is no difference.
    for (auto child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == xml::NodeType::Element)
            out.push_back(child);
    return out;
}

// The attributes the file itself gives, as name="value" in name order: their order in a
// file carries nothing.
std::vector<std::string> attributesOf(const xml::Node& element) {
    std::vector<std::string> out;
    const auto attributes = element.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
        const auto attribute = attributes.item(i);
        if (!attribute.specified())
            continue;
        // The save raises the version: the device type's, or the status texts' on their root.
        if ((attribute.nodeName() == "version" || attribute.nodeName() == "fdt:version") &&
            element.nodeName().ends_with("VersionInformation"))
            continue;
        // The root's parent is the document, which has no parent itself, so this passes over the
        // version on the root element only.
        if (attribute.nodeName() == "fdt:version" && !element.parentNode().parentNode())
            continue;
        out.push_back(attribute.nodeName() + "=\"" + attribute.text() + "\"");
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    // Each item brings its own leading blank, so an empty list adds nothing to the message.
    for (const auto& item : items)
        out += " " + item;
    return out;
}

// The number in a path is the child's place among the element children, counted from 1, and stands
// behind the parent's name: a mismatch in the second child Item of the root FDT is reported at
// "/FDT[2]/Item".
std::string compare(const xml::Node& original, const xml::Node& saved, const std::string& where) {
    const std::string here = where + "/" + original.nodeName();
    if (original.nodeName() != saved.nodeName())
        return here + ": saved as " + saved.nodeName();
    const auto before = attributesOf(original);
    const auto after = attributesOf(saved);
    if (before != after)
        return here + ": attributes" + join(before) + " saved as" + join(after);
    const auto originalChildren = elementsOf(original);
    const auto savedChildren = elementsOf(saved);
    // The shared places are compared before the counts, so a dropped element is named where it is
    // missing: A, B, C saved as A, C reports B saved as C. The count message is left for lists
    // that agree as far as the shorter one goes.
    for (size_t i = 0; i < std::min(originalChildren.size(), savedChildren.size()); ++i) {
        auto difference = compare(originalChildren[i], savedChildren[i], here + "[" + std::to_string(i + 1) + "]");
        if (!difference.empty())
            return difference;
    }
    if (originalChildren.size() != savedChildren.size())
        return here + ": " + std::to_string(originalChildren.size()) + " child elements saved as " +
               std::to_string(savedChildren.size());
    return {};
}

}  // namespace

std::vector<fs::path> filesOfKind(const std::string& kind, const std::string& model) {
    std::vector<fs::path> out;
    const fs::path data = PANDEV_SHIPPED_DATA_DIR;
    for (const char* folder : {"Templates", "Examples", "XML"}) {
        for (const auto& entry : fs::directory_iterator(data / folder)) {
            const std::string name = entry.path().filename().string();
            // The default command file lacks the "_cmd.xml" ending and has to be named on its own.
            if (endsWithNoCase(name, "_" + kind + ".xml") || (kind == "cmd" && name == "_DefaultHARTCommands.xml"))
                out.push_back(entry.path());
        }
    }
    for (const auto& entry : fs::directory_iterator(PANDEV_SCHEMA_SAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        // The dot after the model keeps out longer names: "cmd" takes "cmd.a.sample.xml" but not
        // "cmd2.a.sample.xml".
        if (name.starts_with(model + ".") && name.ends_with(".sample.xml"))
            out.push_back(entry.path());
    }
    // The stand-in frame's screen files are screen descriptions as a designer writes them.
    if (kind == "app")
        for (const auto& entry : fs::directory_iterator(PANDEV_SCREEN_FIXTURES_DIR))
            if (entry.path().extension() == ".xml")
                out.push_back(entry.path());
    // Directory iteration has no defined order; sorting gives each run the same sequence.
    std::sort(out.begin(), out.end());
    return out;
}

std::string firstDifference(const fs::path& original, const fs::path& saved) {
    xml::SchemaCache cache;
    xml::Document before;
    xml::Document after;
    // A failed parse alone is no reason to stop: if a document element was built all the same, the
    // trees are still compared.
    if (!cache.ParseFile(original, before) && !before.documentElement())
        return "the original does not parse: " + cache.ParseErrorText(before);
    if (!cache.ParseFile(saved, after) && !after.documentElement())
        return "the saved file does not parse: " + cache.ParseErrorText(after);
    return compare(before.documentElement(), after.documentElement(), "");
}

std::vector<RefusedFile> filesGivingNoDocument(const std::string& otherKind, const std::string& own,
                                               const std::string& plainText) {
    // Half is rounded down, so 11 bytes leave 5. The binary entry passes its length, 12, because a
    // string built from the literal alone would end at its first zero byte.
    return {
        {"wrong kind", otherKind, "The document is of another kind"},
        {"truncated", own.substr(0, own.size() / 2), "Line "},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12), "Line 1"},
        {"plain text", plainText, "Line 1"},
        {"empty", "", "Line 1"},
    };
}

fs::path unreadableFile(const fs::path& folder, const std::string& name) {
    // Tries a real open, since permission bits do not bind root. Only EACCES counts, so a missing
    // file is not taken for an unreadable one; close runs only after a successful open and cannot
    // disturb the errno read here.
    const auto unreadable = [](const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd < 0 && errno == EACCES;
    };
    fs::create_directories(folder);
    const fs::path own = folder / name;
    // The temporary stream closes at the end of this statement, so the text is written before the
    // permissions are removed.
    std::ofstream(own) << "<FDT/>";
    fs::permissions(own, fs::perms::none);
    if (unreadable(own))
        return own;
    for (const char* attribute : {"/proc/sys/vm/drop_caches", "/sys/bus/pci/rescan", "/sys/bus/cpu/drivers_probe", "/sys/kernel/uevent_helper"})
        if (fs::is_regular_file(attribute) && unreadable(attribute))
            return attribute;
    // Callers have to check for this empty path before using it.
    return {};
}

std::string utf16File(std::string_view utf8, bool bigEndian) {
    const std::vector<uint8_t> units = com::utf8ToUtf16le(utf8);
    std::string bytes = bigEndian ? std::string() : std::string("\xFF\xFE");
    // The units come as byte pairs, low byte first. "A" arrives as 41 00 and becomes FF FE 41 00
    // in little-endian form or 00 41 in big-endian form. Writing the condition as i + 1 avoids a
    // wrap-around for empty text, which yields the mark alone or no bytes.
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        const char low = static_cast<char>(units[i]);
        const char high = static_cast<char>(units[i + 1]);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

}  // namespace plinth::testing
