#pragma once
// What of a DTM's data set changed between two of its parameter documents, as a person reads it:
// the variables whose value differs (or that the earlier document lacks), in the later document's
// order, "NAME = value" as the data set report shows them (a long value by its first 64
// characters and "..."). A save the store refused names these as the work it did not keep.
//
// The values the device gives (the DTM names them) and the record's entries of them are no one's
// work: a data set differing only in them holds nothing to keep, another program's change of them
// needs no keeping, and they are never named as not kept. A user's work is what a user entered,
// written to the device or not, and the DTM's values no device gives (a comment). Which values
// the device gave only the DTM that read them can tell: a record says a value entered and written
// was read, as it says of one the device gave. So another program's file is judged by the values
// the device gives again at every read alone, a data set of this run by those and the values this
// run read and left as read.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

class DataSetChanges {
public:
    // The names of the values the device gave.
    using DeviceGiven = std::set<std::string, std::less<>>;

    // Whether the text is a parameter document, whose changes can be told.
    static bool isDocument(std::string_view parameters);
    // Nothing when either text is no parameter document: then no change can be told.
    static std::vector<std::string> changed(std::string_view before, std::string_view after);
    // The changes joined by ", "; empty when there are none.
    static std::string text(std::string_view before, std::string_view after);
    // The values of `after` a user gave (neither the device's nor the record) that changed since `before` and that `kept` does not hold, joined by ", "
    // (every such value of `after` when `before` is empty: a data set never read). Empty when
    // there are none or `after` is no parameter document.
    static std::string textBeyond(std::string_view before, std::string_view after, std::string_view kept,
                                  const DeviceGiven& deviceGiven = {});
    // The same of the values named in `work` alone (the DTM's word for what its user gave and it
    // still holds); every other value is nobody's work, whether `before` is empty or not.
    static std::string workText(std::string_view before, std::string_view after, std::string_view kept,
                                const DeviceGiven& work);
    // Whether `mine` holds every value `theirs` changed since `before`: written over `theirs`, it
    // loses nothing of it. What the device gave (see above) is not compared.
    // False when any text is no parameter document.
    static bool holdsChanges(std::string_view before, std::string_view theirs, std::string_view mine,
                             const DeviceGiven& deviceGiven = {});
    // Whether `after` holds anything beyond `before` but what the device gave (see above): a
    // user's work. True when the texts differ and either is no parameter document.
    static bool holdsWork(std::string_view before, std::string_view after, const DeviceGiven& deviceGiven);
};

} // namespace frame
