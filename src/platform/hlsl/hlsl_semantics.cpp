// Semantic -> attribute location table.
#include "platform/hlsl/hlsl_semantics.h"

#include <cctype>

namespace {

struct Slot {
    const char* name;
    int first, count;  // usage indices first .. first + count - 1
};

// Positions 0 to 3 match the fixed vertex formats' attributes: position,
// colour, texture coordinate, normal.
const Slot kSlots[] = {
    {"POSITION", 0, 1}, {"COLOR", 0, 1}, {"TEXCOORD", 0, 1}, {"NORMAL", 0, 1},
    {"COLOR", 1, 1}, {"TEXCOORD", 1, 7}, {"BLENDWEIGHT", 0, 1}, {"BLENDINDICES", 0, 1},
    {"TANGENT", 0, 1}, {"BINORMAL", 0, 1},
};

// Usage codes 1 to 14 of vertex formats, as device usages.
const char* const kUsageNames[15] = {
    "", "POSITION", "COLOR", "NORMAL", "TEXCOORD", "BLENDWEIGHT", "BLENDWEIGHT", "TANGENT",
    "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT", "FOG", "DEPTH", "SAMPLE",
};

}  // namespace

int Hlsl_InputLocation(const std::string& semantic, int index)
{
    int location = 0;
    for (const Slot& s : kSlots) {
        if (semantic == s.name && index >= s.first && index < s.first + s.count)
            return location + index - s.first;
        location += s.count;
    }
    return -1;
}

int Hlsl_UsageLocation(int usage, int usageIndex)
{
    if (usage < 1 || usage > 14)
        return -1;
    return Hlsl_InputLocation(kUsageNames[usage], usageIndex);
}

void Hlsl_SplitSemantic(const std::string& text, std::string* name, int* index)
{
    size_t digits = text.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
        --digits;
    name->clear();
    for (size_t i = 0; i < digits; ++i)
        name->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
    *index = digits < text.size() && text.size() - digits < 4 ? std::stoi(text.substr(digits)) : 0;
}
