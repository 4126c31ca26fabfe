// Text form of maps: the current hex form and the older "T:KEY:VALUE,..." text.
#include <cctype>
#include <cstring>
#include <string>

#include "core/ds/ds_map.h"
#include "core/ds/ds_text.h"
#include "core/ds/ds_values.h"
#include "core/memory_stream.h"

char* CDS_Map::WriteToString() const
{
    CStream* s = DsText_Begin(DS_STREAM_MAP);
    s->WriteInteger(m_count);
    for (Node* n = First(); n != nullptr; n = Next(n)) {
        WriteValue(s, &EntryOf(n)->key);
        WriteValue(s, &EntryOf(n)->value);
    }
    return DsText_Finish(s);
}

// One hex field up to ':' or ',' or the end. Strings decode byte pairs; reals
// are up to 16 digits of the double's bytes, most significant first. False
// for a real of more than 16 digits or a character that is not a hex digit.
static bool ReadLegacyField(const char*& p, bool isString, RValue* out)
{
    const char* start = p;
    while (*p != '\0' && *p != ':' && *p != ',')
        ++p;
    size_t digits = static_cast<size_t>(p - start);
    for (size_t i = 0; i < digits; ++i)
        if (Hex_DigitValue(start[i]) < 0)
            return false;
    if (isString) {
        std::string text;
        for (size_t i = 0; i + 1 < digits; i += 2)
            text.push_back(static_cast<char>(Hex_DigitValue(start[i]) * 16 + Hex_DigitValue(start[i + 1])));
        RValue_InitString(out, text.c_str());
        return true;
    }
    if (digits > 16)
        return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < digits; ++i)
        bits |= static_cast<uint64_t>(Hex_DigitValue(start[i])) << (60 - 4 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    *out = RValue_Real(d);
    return true;
}

// Entries "T:KEY:VALUE" separated by commas; T bit 0: string key, bit 1:
// string value. Repeated keys are kept twice, as the format always did.
static bool ReadLegacyMap(CDS_Map* map, const char* text)
{
    const char* p = text;
    while (*p != '\0') {
        if (!std::isdigit(static_cast<unsigned char>(p[0])) || p[1] != ':')
            return false;
        int t = p[0] - '0';
        p += 2;
        RValue key = RValue_Undefined();
        RValue value = RValue_Undefined();
        bool ok = ReadLegacyField(p, (t & 1) != 0, &key) && *p == ':';
        if (ok) {
            ++p;
            ok = ReadLegacyField(p, (t & 2) != 0, &value);
        }
        if (ok)
            map->InsertRaw(&key, &value);
        Ds_Release(&key);
        Ds_Release(&value);
        if (!ok)
            return false;
        if (*p == ',')
            ++p;
    }
    return true;
}

bool CDS_Map::ReadFromString(const char* text)
{
    // the map is emptied whatever the text holds (nested containers stay)
    RemoveAll();
    if (text == nullptr || std::strlen(text) < 2)
        return false;
    if (text[1] == ':')
        return ReadLegacyMap(this, text);
    DsTextReader reader(text, DS_STREAM_MAP, false);
    if (!reader.IdOk())
        return false;
    reader.SetMode(DS_READ_CURRENT);
    int32_t count = 0;
    std::vector<RValue> pairs;
    if (!reader.ReadCount(&count, 2) || !reader.ReadValues(&pairs, count * 2))
        return false;
    Clear();
    for (int32_t i = 0; i < count; ++i)
        Add(&pairs[2 * i], &pairs[2 * i + 1]);
    DsText_ReleaseValues(&pairs);
    return true;
}
