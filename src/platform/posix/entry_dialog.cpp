/*
 * Fills a request with only a title and runs the shared chooser.
 */
#include "platform/posix/entry_dialog.h"

FileDialogResult Entry_OpenFileDialog(std::string* path)
{
    FileChooserRequest request;
    request.title = "Choose a game package";
    return FileChooser_Run(request, path);
}
