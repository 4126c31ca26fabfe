// Our own file dialog, for desktops without a chooser program: the folder's
// sub-folders and the files matching the filter's first patterns, and a name
// line. Enter (or a double click) on a folder opens it; on a name it
// chooses that file: an open dialog only an existing file, a save dialog a
// name in an existing folder (asking before replacing a file).
#pragma once

#include <string>

#include "input/host/dialogs.h"
#include "platform/sdl2/dialog_form.h"

/// The form and its folder logic; `path` receives the chosen absolute path.
class FileListDialog {
public:
    FileListDialog(const DialogRequest& request, std::string* path);
    DialogForm& Form() { return m_form; }
    /// Opens a folder (absolute or relative to the current one).
    void Enter(const std::string& folder);
    const std::string& Folder() const { return m_folder; }

private:
    bool Accept();
    void Fill();
    bool Choose(const std::string& file);

    DialogForm m_form;
    bool m_save;
    std::string m_folder, m_defaultExtension;
    std::string* m_path;
    std::vector<std::string> m_patterns;
};

/// Shows the dialog and waits: `shown` false when no window can be made.
DialogAnswer FileListDialogSDL_Show(const DialogRequest& request);
