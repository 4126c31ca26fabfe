// Constant setters of the current shader. Values arrive as 4-value
// registers; each register lands in the stage's std140 block where the
// constant's element or matrix row lies, converted to the constant's type.
// Plain scalars and vectors take only their own size.
#include <algorithm>
#include <cstring>

#include "graphics/render_device.h"
#include "graphics/current_shader.h"
#include "graphics/shader_entry.h"

namespace {

// Writes values into the constants of whichever shader is current, so a shader must be made
// current before a setter here has any effect. Target turns a constant's index into its layout
// record, and the setters return false when it finds none. The setters bring their input into one
// common form, rows of four doubles, and do any truncating or transposing there. Upload is the
// shared last step: it clips to the constant's size, converts the type and sends one register at a
// time to the device.
const ShaderUniformInfo* Target(int uniform)
{
    ShaderEntry* e = Shader_Current();
    if (uniform < 0 || e == nullptr || e->device == nullptr)
        return nullptr;
    const auto& list = e->device->layout.uniforms;
    return static_cast<size_t>(uniform) < list.size() ? &list[static_cast<size_t>(uniform)] : nullptr;
}

/// Writes `registers` registers of 4 values each (at most the constant's
/// register count).
void Upload(const ShaderUniformInfo& u, const double* values, uint32_t registers)
{
    registers = std::min(registers, u.registerCount);
    ShaderEntry* e = Shader_Current();
    IRenderDevice* device = &Render_Device();
    if (e->device->program == nullptr)
        return;
    // Registers per array element: a matrix array of 2 elements and 8 registers gives 4, so
    // register 5 lands at offset + 1 * arrayStride + 1 * 16. For anything but a matrix it is 1,
    // and each register is an element of its own.
    const uint32_t perItem = u.matrix ? std::max<uint32_t>(1, u.registerCount / std::max<uint32_t>(1, u.elements)) : 1;
    // A three-column vector sends 12 bytes, which leaves alone whatever std140 packs into the last
    // 4 bytes of its slot. Matrix rows each own a 16-byte slot, so they go out whole.
    const uint32_t width = u.matrix ? 4 : std::min<uint32_t>(u.columns, 4);
    for (uint32_t r = 0; r < registers; ++r) {
        uint8_t bytes[16];
        for (uint32_t c = 0; c < width; ++c) {
            const double v = values[r * 4 + c];
            uint32_t word;
            if (u.type == SHADER_FLOAT) {
                float f = static_cast<float>(v);
                std::memcpy(&word, &f, 4);
            } else if (u.type == SHADER_INT) {
                int32_t i = static_cast<int32_t>(v);
                std::memcpy(&word, &i, 4);
            } else {
                word = v != 0.0 ? 1u : 0u;
            }
            std::memcpy(bytes + 4 * c, &word, 4);
        }
        const uint32_t offset = u.offset + (r / perItem) * u.arrayStride + (r % perItem) * 16;
        device->SetProgramConstants(e->device->program, u.vertex ? 0 : 1, offset, bytes, width * 4);
    }
}

/// Truncates reals toward zero, as the int and bool setters upload them.
bool SetVector(int uniform, int count, const double in[4], bool truncate)
{
    const ShaderUniformInfo* u = Target(uniform);
    if (u == nullptr)
        return false;
    double v[4] = {0, 0, 0, 0};
    // Values beyond count stay 0, and count is clamped so that a fifth value is never read.
    for (int i = 0; i < std::clamp(count, 0, 4); ++i) {
        double d = in[i];
        // -1.7 becomes -1 and 0.5 becomes 0, so a bool constant set through a truncating setter
        // takes 0.5 as false.
        v[i] = truncate ? static_cast<double>(static_cast<int32_t>(d)) : d;
    }
    Upload(*u, v, 1);
    return true;
}

template <typename T>
bool SetArray(int uniform, int count, const T* values)
{
    const ShaderUniformInfo* u = Target(uniform);
    if (u == nullptr || count <= 0 || values == nullptr)
        return false;
    const uint32_t n = static_cast<uint32_t>(count);
    if (u->columns == 4 && u->rows == 1 && n % 4 == 0) {
        // Bounded by the register count before anything is copied.
        const uint32_t registers = std::min(n / 4, u->registerCount);
        std::vector<double> v(registers * 4ull);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<double>(values[i]);
        Upload(*u, v.data(), registers);
        return true;
    }
    const uint32_t perItem = std::max<uint32_t>(1, u->columns * u->rows);
    // Rounds up, so a partly given item still counts: 10 values for a 3x3 matrix make 2 items and
    // up to 6 registers, the missing values being zero.
    const uint64_t items = (n + perItem - 1) / perItem;
    const uint32_t registers = static_cast<uint32_t>(std::min<uint64_t>(items * u->rows, u->registerCount));
    // Whole items only, so that a transposed block never runs past the end.
    const uint32_t rowsKept = (registers + u->rows - 1) / u->rows * u->rows;
    std::vector<double> v(rowsKept * 4ull, 0.0);
    uint32_t next = 0;
    // The input is packed tightly while v holds four values a row, so next advances over real
    // columns only and the fourth value of a three-column row stays 0.
    for (uint32_t r = 0; r < rowsKept; ++r)
        for (uint32_t c = 0; c < u->columns && c < 4; ++c, ++next)
            v[r * 4 + c] = next < n ? static_cast<double>(values[next]) : 0.0;
    const ShaderEntry* e = Shader_Current();
    if (u->rows > 1 && u->rows == u->columns && e->kind == 1) {
        const uint32_t k = std::min<uint32_t>(u->rows, 4);
        // Only pairs above the diagonal are swapped; visiting both halves would undo the
        // transpose.
        for (uint32_t base = 0; base + k <= rowsKept; base += u->rows)
            for (uint32_t r = 0; r < k; ++r)
                for (uint32_t c = r + 1; c < k; ++c)
                    std::swap(v[(base + r) * 4 + c], v[(base + c) * 4 + r]);
    }
    Upload(*u, v.data(), registers);
    return true;
}

}  // namespace

bool Shader_SetUniformB(int uniform, int count, const double values[4]) { return SetVector(uniform, count, values, true); }
bool Shader_SetUniformI(int uniform, int count, const double values[4]) { return SetVector(uniform, count, values, true); }
bool Shader_SetUniformF(int uniform, int count, const double values[4]) { return SetVector(uniform, count, values, false); }
bool Shader_SetUniformIArray(int uniform, int count, const int32_t* values) { return SetArray(uniform, count, values); }
bool Shader_SetUniformFArray(int uniform, int count, const float* values) { return SetArray(uniform, count, values); }

bool Shader_SetMatrixUniform(int uniform, int count, const float* m)
{
    const ShaderUniformInfo* u = Target(uniform);
    if (u == nullptr || count <= 0)
        return false;
    const bool transpose = u->rows == 4 && u->columns == 4 && Shader_Current()->kind == 1;
    // Each matrix supplies 16 floats, or four registers. The product is taken in 64 bits so that a
    // large count cannot wrap before it is clipped.
    const uint32_t registers = static_cast<uint32_t>(std::min<uint64_t>(4ull * static_cast<uint64_t>(count), u->registerCount));
    std::vector<double> v(registers * 4ull);
    for (uint32_t r = 0; r < registers; ++r)
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t matrix = r / 4, row = r % 4;
            // Register 5, column 2 is matrix 1, row 1: it reads m[22], or m[25] when transposed.
            v[r * 4 + c] = m[matrix * 16 + (transpose ? c * 4 + row : row * 4 + c)];
        }
    Upload(*u, v.data(), registers);
    return true;
}
