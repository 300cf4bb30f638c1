/*
 * Answers a file dialog without drawing one: ShowOpen and ShowSave both end in show, which hands
 * the current settings to a chooser and either stores the path it gives or treats the answer as a
 * cancel. The settings are passed on unchecked. The chooser belongs to the process, so replacing
 * it affects later calls on every dialog.
 */
#include "ui/CommonDialog.h"

#include "ui/Errors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "os/Files.h"
#include "os/Paths.h"

namespace ui {

namespace {

constexpr Control::Traits kCommonDialogTraits{Control::HasPosition, 0, 0};

// The static is built on first use, so it exists whenever setChooser or show first asks for it. It
// starts out empty.
CommonDialog::Chooser& processChooser() {
    static CommonDialog::Chooser chooser;
    return chooser;
}

} // namespace

CommonDialog::CommonDialog() : Control(kCommonDialogTraits) {}

std::string CommonDialog::typeName() const { return "CommonDialog"; }

std::string CommonDialog::fileTitle() const {
    // Either slash separates, so both C:\data\a.txt and /data/a.txt give a.txt; a path that ends
    // in a slash gives an empty title.
    const auto slash = m_fileName.find_last_of("\\/");
    return slash == std::string::npos ? m_fileName : m_fileName.substr(slash + 1);
}

void CommonDialog::setChooser(Chooser chooser) { processChooser() = std::move(chooser); }

void CommonDialog::show(bool save) {
    std::optional<std::string> chosen;
    // The chooser runs through a reference to the shared slot, not a copy, so it must not call
    // setChooser while it runs.
    if (const auto& chooser = processChooser())
        chosen = chooser(Request{save, m_dialogTitle, m_initDir, m_fileName, m_filter, m_filterIndex, m_flags});
    // An empty path counts as no choice. The disk is asked last, and only when the flag is set:
    // 0x1004 contains the 0x1000 bit, 0x4 does not.
    const bool chose = chosen && !chosen->empty() &&
                       (!(m_flags & kFileMustExist) || os::fileExists(os::nativePath(*chosen)));
    if (!chose) {
        if (m_cancelError)
            raiseError(err::CancelSelected, "CommonDialog");
        return;
    }
    // The native form serves the disk test only; FileName keeps the path as the chooser wrote it.
    m_fileName = std::move(*chosen);
}

const com::DispatchTable& CommonDialog::dispatchTable() const {
    return detail::classTable<CommonDialog>(kCommonDialogTraits.members, [](auto& t) {
        detail::property<&CommonDialog::dialogTitle, &CommonDialog::setDialogTitle>(t, "DialogTitle");
        detail::property<&CommonDialog::initDir, &CommonDialog::setInitDir>(t, "InitDir");
        detail::property<&CommonDialog::fileName, &CommonDialog::setFileName>(t, "FileName");
        detail::readOnly<&CommonDialog::fileTitle>(t, "FileTitle");
        detail::property<&CommonDialog::filter, &CommonDialog::setFilter>(t, "Filter");
        detail::property<&CommonDialog::filterIndex, &CommonDialog::setFilterIndex>(t, "FilterIndex");
        detail::property<&CommonDialog::flags, &CommonDialog::setFlags>(t, "Flags");
        detail::property<&CommonDialog::cancelError, &CommonDialog::setCancelError>(t, "CancelError");
        t.method("ShowOpen", [](CommonDialog& d, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            d.ShowOpen();
            return com::Variant();
        });
        t.method("ShowSave", [](CommonDialog& d, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            d.ShowSave();
            return com::Variant();
        });
    });
}

} // namespace ui
