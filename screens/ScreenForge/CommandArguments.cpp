/*
 * Packs pairs of names and values into one comma-separated text and reads them back. tag puts a
 * comma before every piece, names and values in turn, and quotes a piece where needed; fromTag
 * cuts the text with piecesOf and pairs the pieces again. Writer and reader must keep the same
 * quoting rule, or a value with a comma would come back as two pieces.
 */
#include "ScreenForge/CommandArguments.h"

#include <optional>

namespace ScreenForge {

namespace {

constexpr char kSeparator = ',';
constexpr char kQuote = '"';

// A quote further inside needs no quoting, as the reader looks for one only where a piece starts.
bool needsQuotes(std::string_view piece) {
    return piece.find(kSeparator) != std::string_view::npos || (!piece.empty() && piece.front() == kQuote);
}

void appendPiece(std::string& out, std::string_view piece) {
    out += kSeparator;
    if (!needsQuotes(piece)) {
        out += piece;
        return;
    }
    out += kQuote;
    for (const char c : piece) {
        if (c == kQuote)
            out += kQuote;
        out += c;
    }
    out += kQuote;
}

// A quoted piece from the opening quote at `start`, and where it ends; nothing when the quotes do
// not close right before a separator or the end, so that the piece reads plain as it was written.
std::optional<std::string> quotedPiece(std::string_view tag, std::size_t start, std::size_t& end) {
    std::string piece;
    for (std::size_t i = start + 1; i < tag.size(); ++i) {
        if (tag[i] != kQuote) {
            piece += tag[i];
            continue;
        }
        // A doubled quote stands for one and must be tested before the closing case.
        if (i + 1 < tag.size() && tag[i + 1] == kQuote) {
            piece += kQuote;
            ++i;
            continue;
        }
        if (i + 1 < tag.size() && tag[i + 1] != kSeparator)
            return std::nullopt;
        end = i + 1;
        return piece;
    }
    return std::nullopt;
}

std::vector<std::string> piecesOf(std::string_view tag) {
    std::vector<std::string> pieces;
    if (tag.empty())
        return pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = 0;
        std::optional<std::string> piece;
        if (start < tag.size() && tag[start] == kQuote)
            piece = quotedPiece(tag, start, end);
        // Also taken when quoting was malformed; the piece is then cut at the next comma.
        if (!piece) {
            end = tag.find(kSeparator, start);
            if (end == std::string_view::npos)
                end = tag.size();
            piece = std::string(tag.substr(start, end - start));
        }
        pieces.push_back(std::move(*piece));
        if (end >= tag.size())
            return pieces;
        start = end + 1;
    }
}

} // namespace

CommandArguments CommandArguments::fromTag(std::string_view tag) {
    CommandArguments list;
    const auto pieces = piecesOf(tag);
    // Starts at 1 to skip the empty piece before the leading comma. A last name without a value
    // gets an empty one.
    for (std::size_t k = 1; k < pieces.size(); k += 2)
        list.append(pieces[k], k + 1 < pieces.size() ? pieces[k + 1] : std::string());
    return list;
}

void CommandArguments::append(std::string name, std::string value) {
    m_arguments.push_back({std::move(name), std::move(value)});
}

std::string CommandArguments::tag() const {
    std::string out;
    for (const auto& argument : m_arguments) {
        appendPiece(out, argument.name);
        appendPiece(out, argument.value);
    }
    return out;
}

} // namespace ScreenForge
