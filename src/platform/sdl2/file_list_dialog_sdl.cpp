/*
 * Runs a modal dialog for picking a file to open or save, built on a form with a name line and a
 * folder listing. The constructor sets up the form and enters the starting folder; after that the
 * form's accept callback drives the work. Accept either enters a folder and keeps the dialog open,
 * or passes a full path to Choose, which checks it and writes it through the caller's pointer.
 * Enter and Fill keep the current folder, the heading and the rows in step. The show function
 * turns the form's final state and that path into the answer.
 */
#include "platform/sdl2/file_list_dialog_sdl.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/posix/entry_paths.h"
#include "platform/posix/file_chooser_posix.h"
#include "platform/sdl2/dialog_window_sdl.h"
#include "platform/sdl2/message_box_sdl.h"

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// read counts as neither folder nor file.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name)
{
    // An absolute name replaces the folder, which lets the user type a full path. The root needs
    // its own case below: "/" and "a" give "/a", not "//a".
    if (!name.empty() && name[0] == '/')
        return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

FileListDialog::FileListDialog(const DialogRequest& r, std::string* path)
    : m_save(r.kind == DIALOG_SAVE_FILE), m_defaultExtension(FileFilter_DefaultExtension(r.filter)), m_path(path)
{
    std::vector<FileFilter> filters = FileFilter_Parse(r.filter);
    if (!filters.empty())
        m_patterns = filters[0].patterns;
    m_form.title = !r.caption.empty() ? r.caption : m_save ? "Save As" : "Open";
    m_form.hasList = true;
    std::string start = r.folder.empty() ? "." : r.folder;
    // An initial name with a folder in it starts in that folder.
    size_t slash = r.text.rfind('/');
    // The slash stays on the folder part, so "/a.txt" starts in "/" and not in an empty path.
    if (slash != std::string::npos)
        start = Join(Entry_AbsolutePath(start), r.text.substr(0, slash + 1));
    m_form.AddField("File name:", slash != std::string::npos ? r.text.substr(slash + 1) : r.text, false);
    // The callback holds this object's address, so the dialog must stay where it is while the form
    // is in use.
    m_form.onAccept = [this](DialogForm&) { return Accept(); };
    m_form.onSelect = [](DialogForm& form) {
        if (form.selected >= 0 && !form.rows[form.selected].directory)
            form.fields[0].edit.SetText(form.rows[form.selected].name);
    };
    // Enter resolves names against m_folder, so it needs a value first.
    m_folder = Entry_AbsolutePath(".");
    Enter(IsFolder(Join(m_folder, start)) ? start : ".");
}

void FileListDialog::Enter(const std::string& folder)
{
    m_folder = Entry_AbsolutePath(Join(m_folder, folder));
    // An empty path could not be opened, and Fill would not recognise it as the root.
    if (m_folder.empty())
        m_folder.push_back('/');
    m_form.listHeading = m_folder;
    Fill();
}

void FileListDialog::Fill()
{
    std::vector<DialogListRow> folders, files;
    // A folder that cannot be opened still gets its ".." row below, so the user can go back up.
    if (DIR* dir = opendir(m_folder.c_str())) {
        FileFilter filter{"", m_patterns};
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // This drops hidden entries and also "." and ".."; the parent row is added by hand
            // below.
            if (name.empty() || name[0] == '.')
                continue;
            if (IsFolder(Join(m_folder, name)))
                folders.push_back({name, true});
            else if (FileFilter_Matches(filter, name))
                files.push_back({name, false});
        }
        closedir(dir);
    }
    auto byName = [](const DialogListRow& a, const DialogListRow& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    m_form.rows.clear();
    if (m_folder != "/")
        m_form.rows.push_back({"..", true});
    m_form.rows.insert(m_form.rows.end(), folders.begin(), folders.end());
    m_form.rows.insert(m_form.rows.end(), files.begin(), files.end());
    // The old index pointed into the previous rows.
    m_form.selected = -1;
    m_form.ListChanged();
}

bool FileListDialog::Accept()
{
    CEditLine& name = m_form.fields[0].edit;
    const DialogListRow* row = m_form.selected >= 0 ? &m_form.rows[m_form.selected] : nullptr;
    // A selected folder opens when the name line does not name something else.
    if (row != nullptr && row->directory && (name.Text().empty() || name.Text() == row->name)) {
        // Copied first, because Enter rebuilds the rows and leaves the row pointer dangling.
        std::string folder = row->name;
        name.SetText("");
        Enter(folder);
        return false;
    }
    if (name.Text().empty())
        return false;
    std::string path = Join(m_folder, name.Text());
    if (IsFolder(path)) {
        name.SetText("");
        Enter(path);
        return false;
    }
    return Choose(path);
}

bool FileListDialog::Choose(const std::string& file)
{
    std::string path = file;
    if (m_save) {
        size_t slash = path.rfind('/');
        // The search starts at the last slash, so a dot in a folder name does not count:
        // "/a.b/save" with extension "txt" becomes "/a.b/save.txt".
        if (!m_defaultExtension.empty() && path.find('.', slash) == std::string::npos)
            path += "." + m_defaultExtension;
        if (!IsFolder(path.substr(0, slash == 0 ? 1 : slash)))
            return false;
        // Tested after the extension is added, so the question is about the name that will really
        // be used.
        if (IsFile(path)) {
            const char* const buttons[] = {"Yes", "No"};
            std::string question = path + " already exists.\nDo you want to replace it?";
            // Only button 0, "Yes", goes on; "No", Escape and a box that could not be shown (-1)
            // all return to the dialog.
            if (MessageBoxSDL_Choose(question.c_str(), m_form.title.c_str(), buttons, 2) != 0)
                return false;
        }
    } else if (!IsFile(path)) {
        return false;
    }
    *m_path = Entry_AbsolutePath(path);
    return true;
}

DialogAnswer FileListDialogSDL_Show(const DialogRequest& request)
{
    DialogAnswer a;
    std::string path;
    FileListDialog dialog(request, &path);
    if (!DialogWindowSDL_RunModal(dialog.Form()))
        return a;
    a.shown = true;
    a.ok = dialog.Form().state == DialogForm::State::Accepted && !path.empty();
    a.text = path;
    return a;
}
