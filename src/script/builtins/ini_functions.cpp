// INI built-ins: one open INI at a time; changes reach the save area when it
// is closed or replaced, on the flush command, and at shutdown.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/ini.h"
#include "core/value_text.h"
#include "core/way_out.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

namespace {

// At most one INI lives in memory here, and the script's reads, writes and deletions all act on
// it. Opening from a file or a string first closes the current one with saving, then puts a new
// object in its place. The access calls fetch the object through Open, which reports when there is
// none, and key writes pass through Write, which reports what the INI refuses.
std::unique_ptr<IniFile> s_ini;

// Fetches the current INI and opens nothing. On null the message has already been reported, so
// callers simply return.
IniFile* Open(const char* message)
{
    if (s_ini == nullptr)
        FileFn_Report(message);
    return s_ini.get();
}

IniFile* ForReading() { return Open("Trying to read from undefined INI file"); }
IniFile* ForChanging() { return Open("Trying to change undefined INI file"); }

void Write(IniFile* ini, const char* section, const char* key, const char* value)
{
    if (!ini->WriteString(section, key, value)) {
        // The names are cut to 100 bytes each so that the whole message fits this buffer, and null
        // names become "" because "%s" needs a valid pointer.
        char text[512];
        std::snprintf(text, sizeof text, "INI key \"%.100s\" in section \"%.100s\" cannot be written as it would not "
                      "read back (line breaks, \"=\" or a leading \"[\" in the key, blanks or comment characters at "
                      "its ends, \"]\" in the section, or both kinds of quote in the value)",
                      key != nullptr ? key : "", section != nullptr ? section : "");
        FileFn_Report(text);
    }
}

}  // namespace

void Ini_NameUnwritten()
{
    // An INI without a name is left out even when it has changes.
    if (s_ini != nullptr && s_ini->IsDirty() && s_ini->HasName())
        WayOut_NameUnwritten(s_ini->Name().c_str());
}

void Ini_CloseCurrent(bool save)
{
    // ToText is called for its effect and its text is dropped; without `save` only the reset
    // remains.
    if (s_ini != nullptr && save)
        s_ini->ToText();
    s_ini.reset();
}

BUILTIN(F_IniOpen)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    if (name == nullptr)
        return;
    // Comes after the null check, so a missing name leaves the current INI open, and before the
    // new object is built, so reopening the same name can see the changes just saved.
    Ini_CloseCurrent(true);
    s_ini = std::make_unique<IniFile>(name, false);
}

BUILTIN(F_IniOpenFromString)
{
    BuiltinReader<1> a(argc, args);
    // Anything but a string becomes null, yet the current INI is still closed and replaced, unlike
    // in F_IniOpen.
    const char* text = a.Kind(0) == VALUE_STRING ? a.S(0) : nullptr;
    Ini_CloseCurrent(true);
    s_ini = std::make_unique<IniFile>();
    s_ini->OpenFromString(text);
}

BUILTIN(F_IniClose)
{
    std::string text;
    // The text must be taken before the reset destroys the object; with no INI open the result is
    // an empty string, without a report.
    if (s_ini != nullptr)
        text = s_ini->ToText();
    s_ini.reset();
    FileFn_SetString(result, text);
}

BUILTIN(F_IniReadString)
{
    BuiltinReader<3> a(argc, args);
    IniFile* ini = ForReading();
    if (ini == nullptr)
        return;
    IniKey* key = ini->FindKey(a.OptS(0, nullptr), a.OptS(1, nullptr));
    // A key that exists wins over the default even if its value is empty.
    if (key != nullptr) {
        FileFn_SetString(result, key->value);
        return;
    }
    char* text = RValue_TextForm(a.V(2));
    FileFn_SetString(result, text != nullptr ? text : "");
    // The default's text is freed only after the result has been set from it.
    VM_Free(text);
}

BUILTIN(F_IniReadReal)
{
    BuiltinReader<3> a(argc, args);
    // Set first, so the default stands both when no INI is open and when the key is missing.
    result->val = a.OptR(2, 0.0);
    IniFile* ini = ForReading();
    if (ini == nullptr)
        return;
    IniKey* key = ini->FindKey(a.OptS(0, nullptr), a.OptS(1, nullptr));
    // A value that is not a number gives 0, not the default; "12abc" gives 12.
    if (key != nullptr)
        result->val = std::atof(key->value.c_str());
}

BUILTIN(F_IniWriteString)
{
    BuiltinReader<3> a(argc, args);
    if (IniFile* ini = ForReading())
        Write(ini, a.OptS(0, nullptr), a.OptS(1, nullptr), a.OptS(2, nullptr));
}

// 0.5 is stored as "0.500000", while 0.0000001 would read back as 0 from six decimals and so gets
// more digits.
BUILTIN(F_IniWriteReal)
{
    BuiltinReader<3> a(argc, args);
    IniFile* ini = ForReading();
    if (ini == nullptr)
        return;
    // "%f", with more digits where six decimals would change the number
    std::string text = Text_RealThatReadsBack("%f", a.OptR(2, 0.0));
    Write(ini, a.OptS(0, nullptr), a.OptS(1, nullptr), text.c_str());
}

BUILTIN(F_IniKeyExists)
{
    BuiltinReader<2> a(argc, args);
    if (IniFile* ini = ForReading())
        result->val = ini->FindKey(a.OptS(0, nullptr), a.OptS(1, nullptr)) != nullptr ? 1 : 0;
}

BUILTIN(F_IniSectionExists)
{
    BuiltinReader<1> a(argc, args);
    if (IniFile* ini = ForReading())
        result->val = ini->FindSection(a.OptS(0, nullptr)) != nullptr ? 1 : 0;
}

BUILTIN(F_IniKeyDelete)
{
    BuiltinReader<2> a(argc, args);
    if (IniFile* ini = ForChanging())
        ini->DeleteKey(a.OptS(0, nullptr), a.OptS(1, nullptr));
}

BUILTIN(F_IniSectionDelete)
{
    BuiltinReader<1> a(argc, args);
    if (IniFile* ini = ForChanging())
        ini->DeleteSection(a.OptS(0, nullptr));
}
