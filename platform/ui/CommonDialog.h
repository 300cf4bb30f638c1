#pragma once
// The file dialog of a page (the toolkit's common dialog): its settings, and ShowOpen and ShowSave,
// which ask the one chooser of the process for a file. No window is drawn: the program or the test
// sets the chooser. No chooser, no choice, or, under kFileMustExist, a file that does not exist
// is a cancel: FileName keeps its value, and with CancelError set the call raises 32755.

#include "ui/Control.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ui {

class CommonDialog : public Control {
public:
    static constexpr int32_t kHideReadOnly = 0x4;
    static constexpr int32_t kFileMustExist = 0x1000;

    // What the dialog shows the chooser.
    struct Request {
        bool save;
        std::string title;
        std::string initDir;
        std::string fileName;
        std::string filter;
        int16_t filterIndex;
        int32_t flags;
    };
    // Answers the path of the chosen file (as the system writes paths), or nothing for a cancel.
    using Chooser = std::function<std::optional<std::string>(const Request&)>;

    CommonDialog();
    std::string typeName() const override;

    const std::string& dialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(std::string title) { m_dialogTitle = std::move(title); }
    const std::string& initDir() const { return m_initDir; }
    void setInitDir(std::string folder) { m_initDir = std::move(folder); }
    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string name) { m_fileName = std::move(name); }
    // The file's name without its folder.
    std::string fileTitle() const;
    // "Description|pattern|Description|pattern..."
    const std::string& filter() const { return m_filter; }
    void setFilter(std::string filter) { m_filter = std::move(filter); }
    int16_t filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int16_t index) { m_filterIndex = index; }
    int32_t flags() const { return m_flags; }
    void setFlags(int32_t flags) { m_flags = flags; }
    bool cancelError() const { return m_cancelError; }
    void setCancelError(bool cancelError) { m_cancelError = cancelError; }

    void ShowOpen() { show(false); }
    void ShowSave() { show(true); }

    // The chooser of the process; an empty one leaves every dialog cancelled.
    static void setChooser(Chooser chooser);

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    void show(bool save);

    std::string m_dialogTitle;
    std::string m_initDir;
    std::string m_fileName;
    std::string m_filter;
    int16_t m_filterIndex = 0;
    int32_t m_flags = 0;
    bool m_cancelError = false;
};

} // namespace ui
