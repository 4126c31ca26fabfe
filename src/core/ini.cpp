// INI parsing, lookups, changes and the text form.
#include "core/ini.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"

namespace {

// One pass over an INI text; positions never move backwards.
struct IniParser {
    const char* text;
    size_t size;
    size_t pos = 0;
    int line = 0;

    bool AtEnd() const { return pos >= size; }

    // Blanks are tab, LF, CR and space; "#" or ";" starts a comment line.
    void SkipBlanks()
    {
        while (!AtEnd()) {
            char c = text[pos];
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (c == '\t' || c == '\r' || c == ' ') {
                ++pos;
            } else if (c == '#' || c == ';') {
                while (!AtEnd() && text[pos] != '\n')
                    ++pos;
                if (!AtEnd())
                    ++pos;
                ++line;
            } else {
                break;
            }
        }
    }

    // Moves to the next "[" and reads the name up to "]".
    bool Section(std::string* name)
    {
        SkipBlanks();
        while (!AtEnd() && text[pos] != '[')
            ++pos;
        if (AtEnd())
            return false;
        const char* start = text + pos + 1;
        const void* close = std::memchr(start, ']', size - pos - 1);
        if (close == nullptr) {
            pos = size;
            return false;
        }
        size_t length = static_cast<const char*>(close) - start;
        name->assign(start, length);
        pos += length + 2;
        return true;
    }

    static bool IsBlankOrComment(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ';'; }

    bool Key(IniKey* key)
    {
        SkipBlanks();
        if (AtEnd() || text[pos] == '[')
            return false;
        const char* start = text + pos;
        const void* eq = std::memchr(start, '=', size - pos);
        if (eq == nullptr) {
            pos = size;
            return false;
        }
        size_t length = static_cast<const char*>(eq) - start;
        size_t nameLength = length;
        while (nameLength > 0 && IsBlankOrComment(start[nameLength - 1]))
            --nameLength;
        pos += length + 1;
        int lineAtEquals = line;
        SkipBlanks();
        // A value must stand on the line of its "=".
        if (line != lineAtEquals)
            return false;
        key->name.assign(start, nameLength);
        size_t valueStart = pos;
        if (!AtEnd() && (text[pos] == '"' || text[pos] == '\'')) {
            char quote = text[pos++];
            valueStart = pos;
            while (!AtEnd() && text[pos] != quote && text[pos] != '\r' && text[pos] != '\n')
                ++pos;
            key->value.assign(text + valueStart, pos - valueStart);
            if (!AtEnd() && text[pos] == quote)
                while (!AtEnd() && text[pos] != '\n')
                    ++pos;
        } else {
            while (!AtEnd() && std::strchr("#;\r\n", text[pos]) == nullptr)
                ++pos;
            key->value.assign(text + valueStart, pos - valueStart);
        }
        while (!key->value.empty() && (key->value.back() == ' ' || key->value.back() == '\t'))
            key->value.pop_back();
        return true;
    }
};

bool HasLineBreak(const char* s) { return std::strpbrk(s, "\r\n") != nullptr; }

// A key the parser would read under another name or not at all: one holding
// "=" or a line break, one starting with "[" (read as a section header that
// swallows the lines after it), a blank or a comment character (skipped),
// or ending with a blank or a comment character (dropped from the name).
bool KeyReadsBackDifferently(const char* key)
{
    if (HasLineBreak(key) || std::strchr(key, '=') != nullptr)
        return true;
    if (key[0] == '\0')
        return false;
    char last = key[std::strlen(key) - 1];
    return std::strchr("[#; \t", key[0]) != nullptr || std::strchr("#; \t", last) != nullptr;
}

// A value the text form cannot carry: a line break (it would end the line
// and start other keys or sections) or both kinds of quote (it is written
// between one kind). Blanks and tabs at its end are stored as given: the
// file keeps them inside the quotes and the reader drops them, as it does
// for every file.
bool ValueSplitsTheText(const char* value)
{
    return HasLineBreak(value) || (std::strchr(value, '"') != nullptr && std::strchr(value, '\'') != nullptr);
}

// Visits the entries reads reach, in list order: lookups take the first
// section of a name in the list and the first key of a name in its section,
// so a later one of the same name is shadowed. The text form leaves shadowed
// entries out: written, they would come first after the next parse and win
// over the entry that reads gave.
template <typename OnSection, typename OnKey>
void VisitReached(const std::list<IniSection>& sections, OnSection onSection, OnKey onKey)
{
    std::unordered_set<std::string_view> sectionNames;
    for (const IniSection& s : sections) {
        if (!sectionNames.insert(s.name).second)
            continue;
        onSection(s);
        std::unordered_set<std::string_view> keyNames;
        for (const IniKey& k : s.keys)
            if (keyNames.insert(k.name).second)
                onKey(k);
    }
}

}  // namespace

IniFile::IniFile(const char* name, bool print)
{
    if (name == nullptr)
        return;
    m_name = name;
    m_hasName = true;
    int32_t size = 0;
    uint8_t* block = LoadSave_ReadExistingFile(name, &size);
    if (block == nullptr)
        return;
    if (print) {
        std::string text(reinterpret_cast<const char*>(block), static_cast<size_t>(size));
        DebugConsole->Output("%s file contents: %s\n", name, text.c_str());
    }
    Parse(reinterpret_cast<const char*>(block), static_cast<size_t>(size));
    MemoryManager_Free(block);
}

void IniFile::OpenFromString(const char* text)
{
    Parse(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

bool IniFile::Parse(const char* text, size_t size)
{
    if (text == nullptr)
        return false;
    IniParser p{text, size};
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        p.pos = 3;
    IniSection first;
    if (!p.Section(&first.name))
        return true;
    m_sections.push_front(std::move(first));
    IniSection* current = &m_sections.front();
    while (!p.AtEnd()) {
        IniKey key;
        if (p.Key(&key)) {
            current->keys.push_front(std::move(key));
        } else if (!p.AtEnd() && p.text[p.pos] == '[') {
            IniSection next;
            if (!p.Section(&next.name))
                break;
            m_sections.push_front(std::move(next));
            current = &m_sections.front();
        }
    }
    return true;
}

IniSection* IniFile::FindSection(const char* section)
{
    if (section == nullptr)
        return nullptr;
    for (IniSection& s : m_sections)
        if (s.name == section)
            return &s;
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key)
{
    IniSection* s = FindSection(section);
    if (s == nullptr || key == nullptr)
        return nullptr;
    for (IniKey& k : s->keys)
        if (k.name == key)
            return &k;
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* def)
{
    IniKey* k = FindKey(section, key);
    return k != nullptr ? k->value.c_str() : def;
}

int IniFile::ReadInt(const char* section, const char* key, int def)
{
    IniKey* k = FindKey(section, key);
    return k != nullptr ? static_cast<int>(std::strtol(k->value.c_str(), nullptr, 10)) : def;
}

float IniFile::ReadFloat(const char* section, const char* key, float def)
{
    IniKey* k = FindKey(section, key);
    return k != nullptr ? static_cast<float>(std::atof(k->value.c_str())) : def;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value)
{
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        m_dirty = true;
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0)
            ToText();
        return true;
    }
    if (section == nullptr || key == nullptr)
        return false;
    if (value == nullptr)
        value = "";
    // The text form has no escapes: refuse what would read back differently
    // or split into other keys and sections.
    if (HasLineBreak(section) || std::strchr(section, ']') != nullptr || KeyReadsBackDifferently(key) ||
        ValueSplitsTheText(value))
        return false;
    m_dirty = true;
    IniKey* k = FindKey(section, key);
    if (k == nullptr) {
        IniSection* s = FindSection(section);
        if (s == nullptr) {
            m_sections.push_front(IniSection{section, {}});
            s = &m_sections.front();
        }
        s->keys.push_front(IniKey{key, std::string()});
        k = &s->keys.front();
    }
    k->value = value;
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    IniSection* s = FindSection(section);
    if (s == nullptr || key == nullptr)
        return false;
    for (auto it = s->keys.begin(); it != s->keys.end(); ++it) {
        if (it->name == key) {
            s->keys.erase(it);
            m_dirty = true;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    if (section == nullptr)
        return false;
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (it->name == section) {
            m_sections.erase(it);
            m_dirty = true;
            return true;
        }
    }
    return false;
}

size_t IniFile::TextLength() const
{
    size_t n = 0;
    VisitReached(
        m_sections, [&n](const IniSection& s) { n += s.name.size() + 4; },
        [&n](const IniKey& k) { n += k.name.size() + k.value.size() + 5; });
    return n;
}

std::string IniFile::ToText()
{
    std::string text;
    text.reserve(TextLength());
    VisitReached(
        m_sections, [&text](const IniSection& s) { text += "[" + s.name + "]\r\n"; },
        [&text](const IniKey& k) {
            // A value holding double quotes is written between single quotes.
            char quote = k.value.find('"') != std::string::npos ? '\'' : '"';
            text += k.name + "=" + quote + k.value + quote + "\r\n";
        });
    if (m_dirty && m_hasName) {
        m_writeFailed = !LoadSave_WriteGameFile(m_name.c_str(), text.data(), static_cast<int32_t>(text.size()));
        if (!m_writeFailed)
            m_dirty = false;
    }
    return text;
}
