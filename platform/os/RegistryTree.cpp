/*
 * Keeps registry keys and values in memory and turns them into text and back. Parsing sends each
 * key line through ensure and stores the value lines that follow in that key; rendering walks the
 * four roots and writes the same form. Paths are split at backslashes and each part is case-folded
 * before a lookup, so find, ensure and remove agree on which key a path names. ensure and remove
 * also keep m_keys equal to the number of keys below the roots, and the size limit relies on that
 * count.
 */
#include "os/RegistryTree.h"

#include "com/Strings.h"

#include <charconv>
#include <utility>

namespace os {

namespace {

constexpr std::string_view kHeader = "PANDEV REGISTRY 1";
// The order here is the order of the roots in the rendered text. A root left out would get no
// name, could not be found by name and would not be written.
constexpr RegistryRoot kAllRoots[] = {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser,
                                     RegistryRoot::LocalMachine, RegistryRoot::Users};

// The parts are views into path, so the caller's text must outlive them. "\A\\B\" gives "A" and
// "B"; an empty path gives no parts, which find and ensure take as the root itself.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The percent sign is escaped too, so that unescape can tell a literal one from the start of a
// code. A line feed becomes "%0A".
std::string escape(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative, pass the test below 0x20 and
        // index hex out of range. As unsigned it is copied unchanged, so UTF-8 text stays
        // readable.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '%' || c == '"') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

// Lower-case digits are accepted as well, though escape writes upper case; -1 marks any other
// character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: in "a%2" the sign is at 1 and the size is 3, so 1 + 2 >= 3
        // rejects the text.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // With the loop's own step this passes all three characters: "%41" adds the one byte 4 *
        // 16 + 1 = 65.
        i += 2;
    }
    return out;
}

// Reads a quoted text at the front of line and removes it from line.
std::optional<std::string> takeQuoted(std::string_view& line) {
    if (line.empty() || line.front() != '"')
        return std::nullopt;
    // The first quote found is the closing one, because a quote inside the text is written as %22.
    const size_t close = line.find('"', 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    auto text = unescape(line.substr(1, close - 1));
    // The front is removed even when the escapes were bad, so callers test the result before they
    // use what is left of line.
    line.remove_prefix(close + 1);
    return text;
}

std::optional<std::pair<std::string, RegistryValue>> parseValueLine(std::string_view line) {
    auto name = takeQuoted(line);
    if (!name || line.empty() || line.front() != '=')
        return std::nullopt;
    line.remove_prefix(1);
    // The name is already gone from line, so a colon inside it cannot be mistaken for this one.
    // Later colons belong to the data.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view kind = line.substr(0, colon);
    std::string_view data = line.substr(colon + 1);
    RegistryValue value;
    if (kind == "sz" || kind == "expand_sz") {
        value.kind = kind == "sz" ? RegistryKind::String : RegistryKind::ExpandString;
        auto text = takeQuoted(data);
        if (!text || !data.empty())
            return std::nullopt;
        value.text = std::move(*text);
    } else if (kind == "dword") {
        value.kind = RegistryKind::DWord;
        // Takes plain decimal digits only. "4294967296" overflows the 32-bit number and sets ec,
        // while "12x" stops before the end of the data; both reject the line.
        const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), value.number);
        if (ec != std::errc() || end != data.data() + data.size() || data.empty())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return std::pair{std::move(*name), std::move(value)};
}

// Values come out in the order of their folded names, whatever order they were set in, but under
// the name as it was given.
void renderValues(const RegistryTree::Key& key, std::string& out) {
    for (const auto& [folded, entry] : key.values) {
        const auto& [name, value] = entry;
        out += '"' + escape(name) + "\"=";
        switch (value.kind) {
        case RegistryKind::String:
            out += "sz:\"" + escape(value.text) + "\"\n";
            break;
        case RegistryKind::ExpandString:
            out += "expand_sz:\"" + escape(value.text) + "\"\n";
            break;
        case RegistryKind::DWord:
            out += "dword:" + std::to_string(value.number) + "\n";
            break;
        }
    }
}

// The keys below a root, parents first, each key's path built on the one text as the walk goes
// down and cut back as it comes up: no recursion, and no path composed twice.
void renderBelow(const RegistryTree::Key& root, std::string& path, std::string& out) {
    using Children = std::map<std::string, std::unique_ptr<RegistryTree::Key>>;
    // One key on the way down: which child comes next, and how long the path text is for that key.
    struct Level {
        Children::const_iterator next;
        Children::const_iterator end;
        std::size_t pathSize;
    };
    std::vector<Level> levels{{root.children.begin(), root.children.end(), path.size()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.end) {
            levels.pop_back();
            continue;
        }
        const RegistryTree::Key& key = *level.next->second;
        // Stepped before the push_back below, which may move the levels and leave this reference
        // dangling. It also makes the walk go on with the next sibling when it returns here.
        ++level.next;
        // Drops whatever earlier siblings appended. After "HKEY_USERS\A\B" the root's level cuts
        // the text back to 10 characters, and the next child gives "HKEY_USERS\C".
        path.resize(level.pathSize);
        path += '\\';
        path += escape(key.name);
        // A key without values is named by the line of any key below it.
        if (!key.values.empty() || key.children.empty()) {
            out += '[';
            out += path;
            out += "]\n";
            renderValues(key, out);
        }
        levels.push_back({key.children.begin(), key.children.end(), path.size()});
    }
}

} // namespace

RegistryTree::Key::~Key() {
    std::vector<std::unique_ptr<Key>> pending;
    // Takes the children out of a key before it dies, so that its own destructor finds an empty
    // map and goes no deeper.
    const auto takeChildren = [&pending](Key& key) {
        for (auto& [folded, child] : key.children)
            pending.push_back(std::move(child));
        key.children.clear();
    };
    takeChildren(*this);
    while (!pending.empty()) {
        // Owns the key for this round only: it is freed at the closing brace, after its children
        // have moved to pending.
        std::unique_ptr<Key> key = std::move(pending.back());
        pending.pop_back();
        takeChildren(*key);
    }
}

std::size_t RegistryTree::depthOf(std::string_view path) { return splitPath(path).size(); }

RegistryTree::RegistryTree() {
    for (const RegistryRoot root : kAllRoots)
        rootKey(root).name = std::string(rootName(root));
}

// These names are both written by render and matched by parse, so changing one makes key lines in
// existing texts unreadable.
std::string_view RegistryTree::rootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users:
        return "HKEY_USERS";
    }
    return {};
}

// The full name must match, in any case; a short form such as "HKLM" gives nothing.
std::optional<RegistryRoot> RegistryTree::rootFromName(std::string_view name) {
    for (const RegistryRoot root : kAllRoots) {
        if (com::equalsNoCase(rootName(root), name))
            return root;
    }
    return std::nullopt;
}

// The enum value is the index, so a further root needs a larger m_roots as well as an entry in
// kAllRoots.
RegistryTree::Key& RegistryTree::rootKey(RegistryRoot root) {
    return m_roots[static_cast<size_t>(root)];
}

const RegistryTree::Key& RegistryTree::rootKey(RegistryRoot root) const {
    return m_roots[static_cast<size_t>(root)];
}

const RegistryTree::Key* RegistryTree::find(RegistryRoot root, std::string_view path) const {
    const Key* key = &rootKey(root);
    for (const std::string_view part : splitPath(path)) {
        const auto it = key->children.find(com::foldCase(part));
        if (it == key->children.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

RegistryTree::Key* RegistryTree::find(RegistryRoot root, std::string_view path) {
    // Casting const away is sound because this overload runs on a tree that is not const.
    return const_cast<Key*>(std::as_const(*this).find(root, path));
}

RegistryTree::Key* RegistryTree::ensure(RegistryRoot root, std::string_view path) {
    const auto parts = splitPath(path);
    if (parts.size() > kMostDepth)
        return nullptr;
    Key* key = &rootKey(root);
    // Ends as the number of leading parts that exist already; the rest are the keys to create.
    std::size_t level = 0;
    for (; level < parts.size(); ++level) {
        const auto it = key->children.find(com::foldCase(parts[level]));
        if (it == key->children.end())
            break;
        key = it->second.get();
    }
    // Counted before anything is created, so a refusal leaves no half-made path. With 9,998 keys
    // and three parts missing, 10,001 passes the limit and the call gives null.
    if (m_keys + (parts.size() - level) > kMostKeys)
        return nullptr;
    for (; level < parts.size(); ++level) {
        auto child = std::make_unique<Key>();
        child->name = std::string(parts[level]);
        key = key->children.emplace(com::foldCase(parts[level]), std::move(child)).first->second.get();
        ++m_keys;
    }
    return key;
}

bool RegistryTree::remove(RegistryRoot root, std::string_view path) {
    const auto parts = splitPath(path);
    if (parts.empty())
        return false;
    Key* parent = &rootKey(root);
    // Stops one part short, since the erase below needs the map that owns the key.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto it = parent->children.find(com::foldCase(parts[i]));
        if (it == parent->children.end())
            return false;
        parent = it->second.get();
    }
    const auto found = parent->children.find(com::foldCase(parts.back()));
    if (found == parent->children.end())
        return false;
    // The keys that go, counted from a list as they are freed.
    std::size_t removed = 0;
    std::vector<const Key*> pending{found->second.get()};
    while (!pending.empty()) {
        const Key* key = pending.back();
        pending.pop_back();
        ++removed;
        for (const auto& [folded, child] : key->children)
            pending.push_back(child.get());
    }
    // Frees the whole subtree, so the count had to be taken first. Pointers that find or ensure
    // gave for these keys dangle from here on.
    parent->children.erase(found);
    m_keys -= removed;
    return true;
}

RegistryTree RegistryTree::parse(std::string_view text, std::vector<size_t>* badLines) {
    RegistryTree tree;
    std::vector<size_t> bad;
    size_t number = 0;
    // The key that value lines go into; null before the first key line and after a bad one, which
    // makes those value lines bad too.
    Key* current = nullptr;
    bool first = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A file without the header is read line by line all the same; a line is only set aside
        // when it cannot be read.
        if (first) {
            first = false;
            if (line == kHeader)
                continue;
        }
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // Reset before the checks, so values under an unreadable key line do not land in the
            // key before it.
            current = nullptr;
            if (line.size() < 2 || line.back() != ']') {
                bad.push_back(number);
                continue;
            }
            const std::string_view inner = line.substr(1, line.size() - 2);
            const size_t slash = inner.find('\\');
            const auto root = rootFromName(inner.substr(0, slash));
            // Decoded as a whole before ensure splits it, so "%5C" in a key line separates two
            // keys. A line with the root alone gives an empty path and selects the root.
            auto path = unescape(slash == std::string_view::npos ? std::string_view() : inner.substr(slash + 1));
            if (!root || !path) {
                bad.push_back(number);
                continue;
            }
            // A key deeper than a key may lie, or one more than the tree may hold, is set aside
            // with its values.
            current = tree.ensure(*root, *path);
            if (!current)
                bad.push_back(number);
            continue;
        }
        auto value = current ? parseValueLine(line) : std::nullopt;
        if (!value) {
            bad.push_back(number);
            continue;
        }
        // A repeated name, even in another case, replaces the earlier name and value. std::move is
        // only a cast here, so the name is still whole when it is folded.
        current->values[com::foldCase(value->first)] = std::move(*value);
    }
    // Replaces what the caller's list held; an empty list means that every line was read.
    if (badLines)
        *badLines = std::move(bad);
    return tree;
}

std::string RegistryTree::render() const {
    std::string out(kHeader);
    out += '\n';
    for (const RegistryRoot root : kAllRoots) {
        const Key& key = rootKey(root);
        const std::string name(rootName(root));
        // A root without values needs no line, since every tree starts with its roots. An empty
        // tree renders as the header alone.
        if (!key.values.empty()) {
            out += '[' + name + "]\n";
            renderValues(key, out);
        }
        std::string path = name;
        renderBelow(key, path, out);
    }
    return out;
}

} // namespace os
