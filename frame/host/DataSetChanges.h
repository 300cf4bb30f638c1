#pragma once
// What of a DTM's data set changed between two of its parameter documents, as a person reads it:
// the variables whose value differs (or that the earlier document lacks), in the later document's
// order, "NAME = value" as the data set report shows them (a long value by its first 64
// characters and "..."). A save the store refused names these as the work it did not keep.

#include <string>
#include <string_view>
#include <vector>

namespace frame {

class DataSetChanges {
public:
    // Nothing when either text is no parameter document: then no change can be told.
    static std::vector<std::string> changed(std::string_view before, std::string_view after);
    // The changes joined by ", "; empty when there are none.
    static std::string text(std::string_view before, std::string_view after);
    // The same, without the changes `kept` holds already (another program wrote them too).
    static std::string textBeyond(std::string_view before, std::string_view after, std::string_view kept);
    // Whether `mine` holds every value `theirs` changed since `before`: written over `theirs`, it
    // loses nothing of it. False when any text is no parameter document.
    static bool holdsChanges(std::string_view before, std::string_view theirs, std::string_view mine);
};

} // namespace frame
