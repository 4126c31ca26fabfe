// The shader table, its SHDR reader, compiling and the lazy shader switch.
#include "graphics/shaders/shader_table.h"

#include <cstring>

#include "core/byte_view.h"
#include "graphics/batch.h"
#include "graphics/render_device.h"
#include "graphics/transforms.h"
#include "base/run_log.h"
#include "script/error_report.h"

namespace {

// Never destroyed at exit: a shader's destructor frees its program through
// the device, which may be gone by then. Shader_FreeAll empties it.
std::vector<std::unique_ptr<ShaderEntry>>& s_table = *new std::vector<std::unique_ptr<ShaderEntry>>();
// Set only while SetDevice calls the reporter, so Shader_ReportInfo can name the shader then and
// gives an empty name at other times.
const ShaderEntry* s_reporting = nullptr;

void DefaultFatalReporter(const char* name, bool fragment, const char* text)
{
    std::string report = fragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                  : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
    report += name;
    report += "\n\n\n";
    report += text;
    report += "\n";
    Error_Show(report.c_str(), true);
}

// Never null: Shader_SetFatalReporter puts the default back when handed null, so SetDevice calls
// it unchecked.
ShaderFatalReporter s_reporter = DefaultFatalReporter;

// The order must match the slot numbers, since Build stores the index found for name i in
// slots[i].
const char* const kSlotNames[SHADER_SLOT_COUNT] = {
    "cv_Matrices", "cv_Lights_Direction", "cv_Lights_PosRange", "cv_Lights_Colour", "cv_AmbientColour", "cv_LightingEnabled",
};

/// A NUL-terminated text at a file offset; 0 is none. False when the offset
/// or the text's end lies outside the image.
bool TextAt(const uint8_t* image, size_t size, uint32_t offset, const char** out)
{
    *out = nullptr;
    if (offset == 0)
        return true;
    // The search for the NUL stops at the end of the image, so an unterminated text fails here
    // instead of being read past the end.
    if (offset >= size || std::memchr(image + offset, 0, size - offset) == nullptr)
        return false;
    *out = reinterpret_cast<const char*>(image + offset);
    return true;
}

// Reads one entry: name offset at +0, type at +4, eight text offsets from +8, the attribute count
// at +40 and that many attribute offsets from +44. Name, texts and blobs are kept as pointers into
// the image, so the image must stay in memory as long as the table is in use. On false the entry
// may be half filled, and the caller drops it.
bool ReadEntry(const uint8_t* image, size_t size, uint32_t at, ShaderEntry* e)
{
    ByteView view{image, size};
    if (!view.Has(at, 44))
        return false;
    const uint32_t type = view.U32(at + 4ull);
    // The low 31 bits are the kind, and the top bit only says that a version and blobs follow the
    // attributes: 0x80000001 is kind 1 with that tail.
    e->kind = static_cast<int>(type & 0x7FFFFFFFu);
    if (!TextAt(image, size, view.U32(at), &e->name))
        return false;
    if (e->name == nullptr)
        e->name = "";
    for (int i = 0; i < 8; ++i)
        if (!TextAt(image, size, view.U32(at + 8ull + 4ull * i), &e->texts[i]))
            return false;
    // Held in 64 bits, as count * 4 could wrap in 32 bits and make the bounds check below pass
    // wrongly.
    const uint64_t count = view.U32(at + 40ull);
    // Bounded by the image before anything is allocated.
    if (!view.Has(at + 44ull, count * 4))
        return false;
    e->attributes.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const char* attribute = nullptr;
        if (!TextAt(image, size, view.U32(at + 44ull + 4 * i), &attribute))
            return false;
        e->attributes.push_back(attribute);
    }
    if ((type & 0x80000000u) == 0)
        return true;
    uint64_t p = at + 44ull + 4 * count;
    if (!view.Has(p, 4))
        return false;
    const uint32_t version = view.U32(p);
    p += 4;
    // Each blob is an offset and a size, 8 bytes together, so version 1 needs 32 bytes here and
    // version 2 or later 48.
    const int blobs = version >= 2 ? 6 : version >= 1 ? 4 : 0;
    if (!view.Has(p, 8ull * blobs))
        return false;
    for (int i = 0; i < blobs; ++i) {
        const uint32_t offset = view.U32(p + 8ull * i);
        const uint32_t bytes = view.U32(p + 8ull * i + 4);
        if (i < 4)
            e->blobSizes[i] = bytes;
        // Blobs 5 and 6 carry no usable size: only their start is checked.
        if (offset != 0 && (i < 4 ? !view.Has(offset, bytes) : offset >= size))
            return false;
        e->blobs[i] = offset != 0 ? image + offset : nullptr;
    }
    return true;
}

}  // namespace

DeviceShader::~DeviceShader()
{
    if (program != nullptr)
        Render_Device().FreeProgram(program);
}

// The order matters: the device lets go of the program before the entries' destructors free it,
// and the current shader is cleared because it pointed into the emptied table.
void Shader_FreeAll()
{
    if (Shader_Current() != nullptr)
        Render_Device().SetProgram(nullptr);
    s_table.clear();
    Shader_ClearCurrent();
}

namespace {

/// Builds the device program of a translated shader; false with the entry's
/// error set when the translation or the device refused it.
bool Build(ShaderEntry* e, ShaderTranslation& t)
{
    // Records the failure in the entry without stopping the load; SetDevice reports it when the
    // shader is set.
    auto fail = [e](int stage, const std::string& text) {
        Log_Debug(stage == 0 ? "Error in vertex shader \"%s\":\n\n %s\n" : "Error in fragment shader \"%s\"\n\n %s\n", e->name, text.c_str());
        e->hasError = true;
        e->error = text;
        e->failedStage = stage;
        return false;
    };
    if (!t.ok)
        return fail(t.failedStage, t.error);
    auto compiled = std::make_unique<DeviceShader>();
    std::string linkError;
    compiled->program = Render_Device().CreateProgram(t.shader, &linkError);
    // A failure here names no stage and is filed under stage 0, so it is reported as a vertex
    // shader error.
    if (compiled->program == nullptr)
        return fail(0, linkError);
    compiled->layout = std::move(t.shader);
    e->device = std::move(compiled);
    // The lookups go through e->device and give -1 while it is null, so they must come after it is
    // stored. A name the shader lacks also leaves -1.
    e->baseTextureStage = Shader_FindSampler(e, "cv_BaseTexture");
    for (int i = 0; i < SHADER_SLOT_COUNT; ++i)
        e->slots[i] = Shader_FindUniform(e, kSlotNames[i]);
    return true;
}

/// Compiles the table's shaders: every shader with both texts is translated
/// in one batch, then each gets its device program. A shader without both
/// texts is "Invalid shader".
void CompileAll()
{
    // Both lists grow together, so translation i belongs to entries[i]; skipped shaders are in
    // neither.
    std::vector<ShaderEntry*> entries;
    std::vector<ShaderSources> sources;
    for (const auto& e : s_table) {
        const char* vs = e->texts[4];
        const char* ps = e->texts[5];
        if (vs == nullptr || ps == nullptr || *vs == '\0' || *ps == '\0') {
            Log_Debug("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n", e->name);
            e->hasError = true;
            e->error = "Invalid shader";
            continue;
        }
        entries.push_back(e.get());
        sources.push_back({vs, ps});
    }
    if (entries.empty())
        return;
    std::vector<ShaderTranslation> translations;
    g_ShaderHooks.translateAll(sources, &translations);
    // Without a translator (or an answer) the compile fails with no message.
    translations.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!translations[i].ok && translations[i].error.empty())
            translations[i].error = "D3DXCompile failed - result\n";
        Build(entries[i], translations[i]);
    }
}

}  // namespace

// The body is a 32-bit count, then that many file offsets of entries. The old table is gone even
// when this fails, and one malformed entry empties the new one. A shader that merely fails to
// compile does not fail the load: it keeps its index and its error.
bool Shader_LoadChunk(const uint8_t* payload, uint64_t length, const uint8_t* image, size_t imageSize, std::string* error)
{
    Shader_FreeAll();
    ByteView body{payload, length};
    if (!body.Has(0, 4)) {
        *error = "the shader list is malformed";
        return false;
    }
    const uint64_t count = body.U32(0);
    if (!body.Has(4, count * 4)) {
        *error = "the shader list is malformed";
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t at = body.U32(4 + 4 * i);
        if (at == 0)
            continue;
        auto e = std::make_unique<ShaderEntry>();
        if (!ReadEntry(image, imageSize, at, e.get())) {
            *error = "shader entry " + std::to_string(i) + " is malformed";
            Shader_FreeAll();
            return false;
        }
        // Zero offsets take no index: a list of A, 0, B gives A index 0 and B index 1, while the
        // error text above counts list positions.
        e->index = static_cast<int>(s_table.size());
        s_table.push_back(std::move(e));
    }
    CompileAll();
    return true;
}

namespace {

// The name with one '_' in front first, then the name itself; names are
// compared whole, whatever their length.
template <typename List>
int FindByName(const List& list, const char* name)
{
    const std::string prefixed = std::string("_") + name;
    // Two passes, with null standing for the plain name. If the list holds foo and then _foo, a
    // search for foo returns 1, the prefixed one.
    for (const std::string* wanted : {&prefixed, static_cast<const std::string*>(nullptr)}) {
        for (size_t i = 0; i < list.size(); ++i)
            if (wanted != nullptr ? list[i].name == *wanted : list[i].name == name)
                return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int Shader_FindUniform(const ShaderEntry* e, const char* name)
{
    if (e == nullptr || e->device == nullptr || name == nullptr)
        return -1;
    return FindByName(e->device->layout.uniforms, name);
}

// Returns the texture stage stored with the sampler, not its place in the list as
// Shader_FindUniform does for constants.
int Shader_FindSampler(const ShaderEntry* e, const char* name)
{
    if (e == nullptr || e->device == nullptr || name == nullptr)
        return -1;
    int i = FindByName(e->device->layout.samplers, name);
    return i < 0 ? -1 : e->device->layout.samplers[static_cast<size_t>(i)].stage;
}

int Shader_Count()
{
    return static_cast<int>(s_table.size());
}

ShaderEntry* Shader_Get(int index)
{
    return index >= 0 && index < Shader_Count() ? s_table[static_cast<size_t>(index)].get() : nullptr;
}

bool Shader_Exists(int index)
{
    // Also true for a shader that failed to compile, since such entries stay in the table.
    return Shader_Get(index) != nullptr;
}

int Shader_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // With duplicate names the lowest index wins.
    for (const auto& e : s_table)
        if (std::strcmp(e->name, name) == 0)
            return e->index;
    return -1;
}

void Shader_SetFatalReporter(ShaderFatalReporter reporter)
{
    s_reporter = reporter != nullptr ? reporter : DefaultFatalReporter;
}

void Shader_ReportInfo(const char** name, bool* fragment)
{
    *name = s_reporting != nullptr ? s_reporting->name : "";
    *fragment = s_reporting != nullptr && s_reporting->failedStage == 1;
}

namespace {

void SetDevice(ShaderEntry* e)
{
    IRenderDevice& device = Render_Device();
    if (e == nullptr) {
        device.SetProgram(nullptr);
        return;
    }
    if (e->hasError) {
        // Nothing of a failed shader draws: the stand-in takes over.
        device.SetProgram(nullptr);
        s_reporting = e;
        s_reporter(e->name, e->failedStage == 1, e->error.c_str());
        s_reporting = nullptr;
        return;
    }
    if (e->device != nullptr)
        device.SetProgram(e->device->program);
}

}  // namespace

bool Shader_SetByIndex(int index)
{
    ShaderEntry* e = Shader_Get(index);
    // Shader_Get gives null for -1 too, but -1 is the valid request for no shader.
    if (e == nullptr && index != -1) {
        Error_Report("Illegal shader handle", false);
        return false;
    }
    Shader_Request(e);
    if (Shader_Changed())
        Shader_Commit();
    return true;
}

void Shader_Reset()
{
    FlushBatch();
    Shader_Request(nullptr);
    if (Shader_Changed())
        Shader_Commit();
}

void Shader_Commit()
{
    // Vertices still batched belong to the old shader, so they must be drawn before the program
    // changes.
    FlushBatch();
    ShaderEntry* current = Shader_TakeRequested();
    SetDevice(current);
    if (current == nullptr || current->hasError) {
        Shader_SetBaseTextureStage(0);
        return;
    }
    // The uploads go to the current shader, so they follow the switch; with no shader or a failed
    // one the branch above has already returned.
    Shader_UploadMatrices(Render_GetMatrices());
    Shader_SetBaseTextureStage(current->baseTextureStage >= 0 ? current->baseTextureStage : 0);
    Shader_UploadLights();
}
