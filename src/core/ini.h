// INI files: parsed once into sections and keys, changed in memory, written
// whole to the save area when turned into text while changed.
#pragma once

#include <list>
#include <string>

struct IniKey {
    std::string name;
    std::string value;
};

struct IniSection {
    std::string name;
    std::list<IniKey> keys;  // newest first
};

class IniFile {
public:
    /// An empty INI without a name (never written).
    IniFile() = default;
    /// Reads `name` from the save area, else the game folder, and parses it;
    /// with `print` the text read is logged on the debug console.
    IniFile(const char* name, bool print);

    /// Parses `text` (null counts as empty) as an INI without a name.
    void OpenFromString(const char* text);
    /// Parses `size` bytes; false when there was no text to parse.
    bool Parse(const char* text, size_t size);

    IniSection* FindSection(const char* section);
    IniKey* FindKey(const char* section, const char* key);
    /// Stored value (valid until the key changes or the INI goes) or `def`.
    const char* ReadString(const char* section, const char* key, const char* def);
    int ReadInt(const char* section, const char* key, int def);
    float ReadFloat(const char* section, const char* key, float def);

    /// Stores a value, creating section and key as needed. Section
    /// "SYSTEM_COMMAND", key "INI_FILE_FLUSH", value "NOW" writes the file at
    /// once. False for null names and for names or values the text form
    /// cannot carry (line breaks; a key holding "=", starting with "[", "#",
    /// ";", a blank or a tab, or ending with "#", ";", a blank or a tab; a
    /// section holding "]"; a value holding both quote characters). A value
    /// ending in blanks is stored as given; the file holds it in quotes, and
    /// its reader drops the blanks at the end.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    /// The text form: the sections and keys reads reach, in list order (a
    /// later section or key of a name already listed is left out). When
    /// changed and named, also writes it to the save area; the changed flag
    /// is cleared only when that write succeeded.
    std::string ToText();
    /// Length of the text form.
    size_t TextLength() const;

    /// Sections newest first, shadowed ones included.
    const std::list<IniSection>& Sections() const { return m_sections; }
    bool IsDirty() const { return m_dirty; }
    bool HasName() const { return m_hasName; }
    const std::string& Name() const { return m_name; }
    /// True when the last write attempted by ToText failed.
    bool WriteFailed() const { return m_writeFailed; }

private:
    std::string m_name;
    bool m_hasName = false;
    std::list<IniSection> m_sections;  // newest first
    bool m_dirty = false;
    bool m_writeFailed = false;
};
