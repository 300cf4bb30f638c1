// The file operations of the file bar: the initialisation search, Load, Import, the Save action,
// the writing of the host's document, the kept file and the move of an old-named file.
#include "DataSetPorter/LoadSaveControl.h"

#include "DescriptionReader/CSVD_parser.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "xml/PlainText.h"
#include "xml/SchemaCache.h"
#include "ui/MessageBox.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/KeptFile.h"
#include "os/SharedFiles.h"
#include "os/Paths.h"

namespace DataSetPorter {

namespace {

constexpr const char* kLoadSaveControlFilesSource = "LoadSaveControl";

// A path as the user reads it in the status bar: native, like the paths the system prints.
std::string shownPath(const std::string& path) { return os::nativePath(path).string(); }
constexpr const char* kPlainDeclaration = "<?xml version=\"1.0\"?>";
constexpr const char* kLatin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

std::vector<std::string> fileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& file : os::filesOfFolder(os::nativePath(folder)))
        names.push_back(file.filename().string());
    return names;
}

bool hasSeparator(std::string_view path) { return path.find_first_of("\\/") != std::string_view::npos; }

// The parser's text (the line and the fault) when the text is no XML document; nothing when it is.
std::optional<std::string> parseFailure(std::string_view text) {
    // A cache without schemas only parses.
    xml::SchemaCache parser;
    xml::Document document;
    if (parser.ParseText(text, document))
        return std::nullopt;
    return parser.ParseErrorText(document);
}

} // namespace

// --- the kept file ---

namespace {

// The file bars of this thread (one frame) that keep a file now.
std::vector<LoadSaveControl*>& barsKeeping() {
    thread_local std::vector<LoadSaveControl*> bars;
    return bars;
}

} // namespace

void LoadSaveControl::keep(const std::string& path) {
    closeKeptFile();
    m_keptFile = std::make_unique<os::KeptFile>(os::nativePath(path));
    m_knownFile = KnownFile{m_keptFile->path(), m_keptFile->identity()};
    barsKeeping().push_back(this);
}

void LoadSaveControl::closeKeptFile() {
    if (!m_keptFile)
        return;
    m_keptFile.reset();
    std::erase(barsKeeping(), this);
}

void LoadSaveControl::releaseKeptHere(const std::string& path) {
    const auto identity = os::fileIdentity(os::nativePath(path));
    if (!identity)
        return;
    // Copied: each release takes its bar out of the list.
    const auto bars = barsKeeping();
    for (LoadSaveControl* bar : bars) {
        if (bar == this || !bar->m_keptFile)
            continue;
        const auto& kept = bar->m_keptFile->identity();
        if (kept.device == identity->device && kept.inode == identity->inode)
            bar->closeKeptFile();
    }
}

void LoadSaveControl::showReadOnlyInformation(const std::string& path) {
    if (os::isReadOnlyFile(os::nativePath(path)) && m_objMessageHandler)
        m_objMessageHandler->ShowError(text(1253) + "\r\n(" + path + ")", "");
}

// --- the initialisation search ---

// The file's text when it opens, is not empty and parses; the file is then the kept file. A file
// that gives no text leaves the bar knowing what it knew: its identity was never taken.
std::optional<std::string> LoadSaveControl::readEditorFile(const std::string& path) {
    const auto known = m_knownFile;
    std::optional<std::string> found;
    com::resumeNext([&] {
        std::string fileText;
        std::string bytes;
        const auto failure = com::trap([&] {
            keep(path);
            bytes = m_keptFile->readAll();
            fileText = EditorFiles::DecodeFileText(bytes);
        });
        // A file that is not there is simply not found; one that is there and cannot be read or
        // decoded is refused for its cause.
        if (failure) {
            if (os::fileExists(os::nativePath(path)))
                refuseFile(path, causeOf(*failure, path));
            return;
        }
        if (fileText.empty())
            return;
        // A broken file is no document to edit: taken, the next save would replace it by nothing.
        if (const auto failure = parseFailure(fileText)) {
            refuseFile(path, *failure);
            return;
        }
        tellReadAsLatin1(path, bytes);
        found = std::move(fileText);
    });
    if (!found) {
        closeKeptFile();
        m_knownFile = known;
    }
    return found;
}

void LoadSaveControl::FindEditorFile() {
    const auto known = m_knownFile;
    std::optional<std::string> pick;
    com::resumeNext([&] { pick = EditorFiles::Pick(fileNames(m_strFolder), identity(), m_bLegacyName); });
    std::string path;
    std::optional<std::string> fileText;
    if (pick) {
        path = inFolder(*pick);
        fileText = readEditorFile(path);
    }
    if (!fileText) {
        EditorFileIdentity first = identity();
        first.majorVersion = 1;
        path = inFolder(EditorFiles::Name(first));
        fileText = readEditorFile(path);
    }
    if (!fileText)
        return;
    com::resumeNext([&] { showReadOnlyInformation(path); });
    com::resumeNext([&] { StatusBarMessage(FitStringToMessageStatusBar(path, text(1300) + " ")); });
    std::string eventPath = path;
    m_bLoadRefused = false;
    LoadButtonClick.raise(eventPath, *fileText);
    if (m_bLoadRefused) {
        // The host took no document from the file: the bar took nothing of it either.
        showNotLoaded(path);
        closeKeptFile();
        m_knownFile = known;
        return;
    }
    m_strWorkingName = path;
    m_strCurrentFile = path;
}

std::string LoadSaveControl::inFolder(const std::string& name) const { return shownPath(m_strFolder + "\\" + name); }

bool LoadSaveControl::inEditorFolder(const std::string& path) const {
    return EditorFiles::SameFile(os::nativePath(path).parent_path().string(),
                                 os::nativePath(inFolder("x")).parent_path().string());
}

void LoadSaveControl::showNotLoaded(const std::string& path) {
    com::resumeNext([&] { StatusBarMessage(FitStringToMessageStatusBar(shownPath(path), text(kNotLoadedText) + " ")); });
}

// --- Load and Import ---

std::optional<std::string> LoadSaveControl::chooseFile(bool offerDescriptions) {
    std::string filter = "Editor files (*_" + m_strEditSuffix + ".xml)|*_" + m_strEditSuffix + ".xml|";
    if (offerDescriptions && com::equalsNoCase(m_strEditSuffix, "cmd"))
        filter += "SVD files (*.svd)|*.svd|";
    filter += "XML files (*.xml)|*.xml|All files (*.*)|*.*";
    CommonDialog1->setDialogTitle(kDialogTitle);
    CommonDialog1->setInitDir(m_strFolder);
    CommonDialog1->setFileName(EditorFiles::Name(identity()));
    CommonDialog1->setFlags(ui::CommonDialog::kHideReadOnly | ui::CommonDialog::kFileMustExist);
    CommonDialog1->setFilter(filter);
    CommonDialog1->setCancelError(true);
    if (com::trap([&] { CommonDialog1->ShowOpen(); }))
        return std::nullopt;
    return CommonDialog1->fileName();
}

std::optional<std::string> LoadSaveControl::plainXmlText(const std::string& path, os::FileIdentity& read) {
    std::string bytes;
    std::string decoded;
    // A file that cannot be read or decoded gives no document, for the cause the system names.
    const auto failure = com::trap([&] {
        bytes = os::readFile(os::nativePath(path), read);
        decoded = EditorFiles::DecodeFileText(bytes);
    });
    if (failure) {
        refuseFile(path, causeOf(*failure, path));
        return std::nullopt;
    }
    std::string parseError;
    std::string text = xml::plainText(decoded, parseError);
    if (!parseError.empty()) {
        refuseFile(path, parseError);
        return std::nullopt;
    }
    tellReadAsLatin1(path, bytes);
    return text;
}

void LoadSaveControl::tellReadAsLatin1(const std::string& path, std::string_view bytes) {
    // Older editors wrote such files one byte a character: they are read so, and the user is told,
    // as a text that was meant otherwise would be saved as read.
    if (const auto line = EditorFiles::LineReadAsLatin1(bytes); line && m_objMessageHandler)
        m_objMessageHandler->ShowWarning(text(kReadAsLatin1Text) + "\r\n(" + shownPath(path) + ", line " +
                                             std::to_string(*line) + ")",
                                         "");
}

void LoadSaveControl::refuseFile(const std::string& path, const std::string& cause) {
    if (m_objMessageHandler)
        m_objMessageHandler->ShowError(RefusalText(path, cause), "");
    showNotLoaded(path);
}

std::string LoadSaveControl::causeOf(const com::Error& error, const std::string& path) const {
    // A file another program is writing is in use, in the bar's own words.
    if (error.number() == com::err::PermissionDenied)
        return text(1254);
    // The refusal names the file below its cause; a cause that names it too would say it twice.
    const std::string& description = error.description();
    const std::string named = ": " + shownPath(path);
    if (description.size() > named.size() && description.ends_with(named))
        return description.substr(0, description.size() - named.size());
    return description;
}

std::string LoadSaveControl::RefusalText(const std::string& path, const std::string& cause) {
    return cause + "\r\n(" + shownPath(path) + ")";
}

void LoadSaveControl::LoadButton_Click() {
    // Every failure ends the action silently; what was done so far stays done.
    com::resumeNext([&] {
        auto path = chooseFile(true);
        if (!path)
            return;
        path = shownPath(*path);
        const auto dot = path->rfind('.');
        const bool description =
            dot != std::string::npos && com::equalsNoCase(std::string_view(*path).substr(dot + 1), "svd");
        // A file that gives no document changes nothing: the editor keeps its document, and the
        // bar its names, so that a later save cannot write what was never loaded.
        std::optional<std::string> fileText;
        // Which file was read, taken as it was opened: a save another program makes while the host
        // takes the text is no state this bar has seen.
        os::FileIdentity read;
        if (description) {
            auto parser = std::make_shared<DescriptionReader::CSVD_parser>();
            parser->Initialize(m_objSchemaCache);
            // A description that gives no document was refused with the converter's own message.
            if (std::string converted = parser->Parse(*path); !converted.empty())
                fileText = std::move(converted);
        } else {
            fileText = plainXmlText(*path, read);
        }
        if (!fileText)
            return;
        // The editor's earlier file stays the bar's while the host decides: a save it makes before
        // giving up its document (its save question) goes where its saves go.
        m_bLoadRefused = false;
        std::string eventPath = *path;
        LoadButtonClick.raise(eventPath, *fileText);
        if (m_bLoadRefused) {
            showNotLoaded(*path);
            return;
        }
        m_strWorkingName = *path;
        m_bLegacyName = EditorFiles::IsOldName(*path);
        if (description) {
            // A converted description is no editor file: it is saved only after the next initialisation.
            m_bSaveLocked = true;
            SaveButton->setEnabled(false);
        } else {
            // The file as read is the bar's, also when it cannot be kept now (another program is
            // writing it): its next save compares with what was read.
            com::resumeNext([&] { keep(*path); });
            m_knownFile = KnownFile{os::nativePath(*path), read};
            showReadOnlyInformation(*path);
        }
        m_bRenameOnSave = EditorFiles::IsOldName(*path);
        m_strRenameSource = *path;
        m_strCurrentFile = *path;
    });
}

void LoadSaveControl::RefuseLoadedFile() { m_bLoadRefused = true; }

void LoadSaveControl::ImportButton_Click() {
    com::resumeNext([&] {
        auto path = chooseFile(false);
        if (!path)
            return;
        path = shownPath(*path);
        os::FileIdentity read;
        auto fileText = plainXmlText(*path, read);
        if (!fileText)
            return;
        StatusBarMessage(FitStringToMessageStatusBar(*path, text(1300) + " "));
        m_bLoadRefused = false;
        std::string eventPath = *path;
        ImportButtonClick.raise(eventPath, *fileText);
        if (m_bLoadRefused)
            showNotLoaded(*path);
    });
}

// --- Save ---

void LoadSaveControl::SaveButton_Click() { SaveAs(); }

void LoadSaveControl::SaveAs() {
    m_bSaving = true;
    const std::string name = EditorFileName();
    m_bSaving = false;
    if (name.empty())
        return;
    // Without its folder (the DTM could not make it) the name would land at the root of the
    // system: nothing is written, and the user is told.
    if (m_strFolder.empty()) {
        reportWriteFailure(name, {},
                           com::Error(com::err::PathNotFound, kLoadSaveControlFilesSource,
                                      "The editor has no folder to save " + name +
                                          " in: the project folder of the DTM could not be made."));
        return;
    }
    m_strWorkingName = EditorFiles::ConvertOldFileName(inFolder(name));
    StatusBarMessage(FitStringToMessageStatusBar(shownPath(m_strWorkingName), text(1305) + " "));
    m_bSavedDuringEvent = false;
    std::string eventPath = m_strWorkingName;
    SaveButtonClick.raise(eventPath);
    // The old-named file goes only once its data lie in the editor folder, else it would be lost
    // to the lookup, which never reads ".old" files; and only the editor folder's own file goes: a
    // file loaded from elsewhere (a copy the user keeps, a template) is the user's.
    if (!m_bRenameOnSave || !m_bSavedDuringEvent || !inEditorFolder(m_strRenameSource) ||
        !inEditorFolder(m_strSaveFileName))
        return;
    const auto target = EditorFiles::OldFilePath(m_strRenameSource);
    if (target && com::resumeNext([&] { os::moveFile(os::nativePath(m_strRenameSource), os::nativePath(*target)); }))
        m_bRenameOnSave = false;
}

bool LoadSaveControl::SaveXmlFile(std::string& XmlFile) {
    if (!hasSeparator(m_strSaveFileName))
        m_strSaveFileName = inFolder(m_strSaveFileName);
    m_strSaveFileName = shownPath(EditorFiles::ConvertOldFileName(m_strSaveFileName));
    const std::string path = m_strSaveFileName;
    const std::filesystem::path file = os::nativePath(path);
    // The file as the bar knows it: its own file as it kept it, another as the name check found
    // it. A file whose identity the bar never took (a Load that gave no document, a save without
    // the check) is expected absent: whatever the name holds once locked is asked about, since
    // another program may have put it there.
    std::optional<os::FileIdentity> expected;
    if (isKnownFile(file))
        expected = m_knownFile->identity;
    else if (m_nameCheck && EditorFiles::SameFile(m_nameCheck->path.string(), path))
        expected = m_nameCheck->seen;
    m_nameCheck.reset();
    releaseKeptHere(path);
    closeKeptFile();
    XmlFile = com::Replace(XmlFile, kPlainDeclaration, kLatin1Declaration);
    std::optional<os::FileIdentity> written;
    const auto failure = com::trap([&] {
        const auto bytes = EditorFiles::EncodeFileText(XmlFile);
        if (!bytes)
            com::raise(com::err::InvalidProcedureCall, kLoadSaveControlFilesSource,
                       "The text holds a character that its declared encoding ISO-8859-1 cannot hold");
        written = os::writeSharedFile(file, *bytes + "\r\n", [&](const std::optional<os::FileIdentity>& now) {
            return mayOverwrite(path, expected, now);
        });
    });
    if (failure) {
        reportWriteFailure(path, XmlFile, *failure);
        return false;
    }
    if (!written) {
        // Declined, the bar keeps the file from other writers again, and still knows it as it
        // knew it: its next save asks again.
        const auto known = m_knownFile;
        com::resumeNext([&] { keep(path); });
        m_knownFile = known;
        StatusBarMessage(text(1302) + " " + shownPath(path));
        return false;
    }
    // The file as written is the bar's, whatever another program makes of the name right after:
    // a file it cannot keep now is still the one its next save compares with.
    m_lastRefusal.clear();
    com::resumeNext([&] { keep(path); });
    m_knownFile = KnownFile{file, *written};
    // The written file is the editor's file now: its next save must not warn about itself.
    m_strCurrentFile = path;
    m_bSavedDuringEvent = true;
    StatusBarMessage(text(1301) + " " + shownPath(path));
    FileWritten.raise(path);
    return true;
}

bool LoadSaveControl::isKnownFile(const std::filesystem::path& file) const {
    std::error_code ec;
    return m_knownFile && std::filesystem::weakly_canonical(file, ec) == std::filesystem::weakly_canonical(m_knownFile->path, ec);
}

bool LoadSaveControl::mayOverwrite(const std::string& path, const std::optional<os::FileIdentity>& expected,
                                   const std::optional<os::FileIdentity>& now) {
    // A file that is gone holds nobody's work; the save writes it again.
    if (!now || now == expected)
        return true;
    // A file the bar read is asked about as changed since; one it never read as one it did not read.
    const long question = expected ? 1290 : kUnreadFileText;
    return m_objMessageHandler &&
           m_objMessageHandler->Question(text(question) + "\r\n(" + shownPath(path) + ")", "", ui::MessageBox::kYesNo) ==
               ui::MessageBox::kYes;
}

void LoadSaveControl::reportWriteFailure(const std::string& path, const std::string& XmlFile, const com::Error& error) {
    closeKeptFile();
    // A file held by another program, a file or folder the user may not write, a name that holds
    // no regular file, or a failure on the way (a full disk, a size limit), told in the system's
    // words with the file.
    std::string message;
    const long number = error.number();
    if (number == com::err::PermissionDenied)
        message = text(1254) + "\r\n" + text(1255);
    else if (number == com::err::PathFileAccessError)
        message = text(1253) + "\r\n" + text(1255);
    else if (number == os::kDiskFull || number == os::kDeviceError || number == os::kNotARegularFile)
        message = error.description() + "\r\n(" + shownPath(path) + ")\r\n" + text(1255);
    else
        message = error.description();
    // The same refusal of the same document again (a save asked once more as the editor closes)
    // tells the user nothing new: it is told once.
    std::string refusal = shownPath(path);
    refusal.append(1, '\0').append(XmlFile).append(1, '\0').append(message);
    if (m_objMessageHandler && refusal != m_lastRefusal)
        m_objMessageHandler->ShowMessage(message, "");
    m_lastRefusal = std::move(refusal);
    // A file held by another program is in use; the system's word for it ("Permission denied")
    // would send the user looking at the file's permissions.
    const std::string cause = number == com::err::PermissionDenied ? text(1254) : error.description();
    StatusBarMessage(text(1302) + " " + shownPath(path) + " - " + cause);
}

} // namespace DataSetPorter
