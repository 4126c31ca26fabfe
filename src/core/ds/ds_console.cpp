// Hands the library's lines to the consoles.
#include "core/console.h"
#include "core/ds/ds_lines.h"

void Ds_ConsoleWrite(bool output, const char* text)
{
    tagIConsole* console = output ? OutputConsole : DebugConsole;
    if (console != nullptr)
        console->Output("%s", text);
}
