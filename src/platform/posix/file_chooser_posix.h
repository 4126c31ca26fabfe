// File dialogs of the desktop: zenity or kdialog, whichever is installed,
// started without a shell (every argument its own argv entry) and read back
// through a pipe; and the filter rules our own file list shares with them.
#pragma once

#include <string>
#include <vector>

/// One "description|patterns" pair of a filter ("Text|*.txt;*.ini|All|*.*").
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};
std::vector<FileFilter> FileFilter_Parse(const std::string& filter);
/// Whether a file name matches one of the patterns ("*.*" and "*" match
/// every name; no patterns match every name).
bool FileFilter_Matches(const FileFilter& filter, const std::string& name);
/// The save dialog's default extension: the text after the first "." that
/// follows the first "|", up to the next ";" or "|"; empty when that is a
/// wildcard.
std::string FileFilter_DefaultExtension(const std::string& filter);

enum class FileDialogResult { Unavailable, Cancelled, Chosen };

struct FileChooserRequest {
    bool save = false;
    std::string filter, name, folder, title;
};

/// Runs the desktop's chooser; Chosen with an absolute path.
FileDialogResult FileChooser_Run(const FileChooserRequest& request, std::string* path);
