#pragma once
// The argument list of a designed command as its explorer node's Tag keeps it: per argument, in
// row order, ",", the parameter's name, "," and the value text, so a list begins with ",". A name
// or value that holds "," or begins with a double quote is written in double quotes with its
// quotes doubled, so that a value such as "Acme, LLC" reads back as one value; every other piece
// is written plain, as lists have always been, and such lists read as before.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ScreenForge {

class CommandArguments {
public:
    struct Argument {
        std::string name;
        std::string value;
        bool operator==(const Argument&) const = default;
    };

    CommandArguments() = default;
    // The arguments of a Tag; an empty Tag holds none. The piece before the first "," is no
    // argument; a name without a value gets the empty value.
    static CommandArguments fromTag(std::string_view tag);

    const std::vector<Argument>& arguments() const { return m_arguments; }
    std::size_t size() const { return m_arguments.size(); }
    bool empty() const { return m_arguments.empty(); }
    void append(std::string name, std::string value);

    // The Tag of the list: the empty text for no argument.
    std::string tag() const;

private:
    std::vector<Argument> m_arguments;
};

} // namespace ScreenForge
