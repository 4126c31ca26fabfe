#include "platform/sdl2/error_dialog_sdl.h"

#include "core/message_box.h"
#include "platform/sdl2/clipboard_sdl.h"
#include "platform/sdl2/message_box_sdl.h"

namespace {

// The box breaks lines at line feeds; the report's CR LF pairs become one.
std::string Shown(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

}  // namespace

bool ErrorDialog_Loop(const char* text, bool allowIgnore,
                      const std::function<int(const std::string& text, const char* const* names, int count)>& choose,
                      const std::function<void(const std::string&)>& copy)
{
    static const char* const kWithIgnore[] = {"Abort", "Ignore", "Copy", "Clear"};
    static const char* const kWithout[] = {"Abort", "Copy", "Clear"};
    const char* const* names = allowIgnore ? kWithIgnore : kWithout;
    const int count = allowIgnore ? 4 : 3;
    std::string report = text != nullptr ? text : "";
    bool cleared = false;
    for (;;) {
        int pressed = choose(cleared ? std::string(" ") : report, names, count);
        std::string name = pressed >= 0 && pressed < count ? names[pressed] : "";
        if (name == "Abort")
            return true;
        if (name == "Copy") {
            // Nothing to copy once the report was cleared.
            if (!cleared)
                copy(report);
            continue;
        }
        if (name == "Clear") {
            cleared = true;
            continue;
        }
        // Ignore, or a box that could not be shown or was closed: a fatal
        // error stays fatal whatever this answers.
        return false;
    }
}

bool ErrorDialogSDL_Run(const char* text, bool allowIgnore)
{
    MessageBox_LeaveFullscreen();
    auto choose = [allowIgnore](const std::string& shown, const char* const* names, int count) {
        return MessageBoxSDL_Ask(Shown(shown).c_str(), "Code Error", {names, count, 0, allowIgnore ? 1 : 0, true});
    };
    return ErrorDialog_Loop(text, allowIgnore, choose, [](const std::string& report) { ClipboardSDL_SetText(report.c_str()); });
}
