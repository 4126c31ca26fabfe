// Shape particles other than the square, drawn on the GL device at one texel
// per pixel, unrotated and turned by 90 degrees, read back against a numpy
// placement of the same shape image over black.
#include <string>
#include <vector>

#include "graphics/gl_fixture.h"
#include "graphics/python_image.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"

namespace {

class ParticleShapePixels : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (s_device == nullptr)
            return;
        Particle_Init();
        Particle_CreateTextures();
        GR_SetViewport(0, 0, kWidth, kHeight);
        GR_SetViewProjection(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        if (s_device != nullptr)
            Particle_Free();
        GLFixture::TearDown();
    }
    // numpy lines defining `shape` (64 x 64 x 4: b, g, r, a as 0..1)
    static std::string ShapeArray(int32_t shape)
    {
        std::vector<uint32_t> px(64 * 64);
        Particle_ShapePixels(shape, px.data());
        std::string s = "import numpy as np\npx = np.array([";
        for (uint32_t p : px)
            s += std::to_string(p) + ",";
        s += "], dtype=np.uint32).reshape(64, 64)\n"
             "shape = np.stack([(px >> (8 * k)) & 255 for k in range(4)], axis=-1) / 255.0\n";
        return s;
    }
};

TEST_F(ParticleShapePixels, ShapesArePlacedTexelForTexelAndTurned)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    // line (long and thin, so a wrong turn shows), star, ring, flare
    for (int32_t shape : {3, 4, 6, 8}) {
        for (float angle : {0.0f, 90.0f}) {
            RestartFrame();
            GR_SetViewport(0, 0, kWidth, kHeight);
            GR_SetViewProjection(0, 0, kWidth, kHeight, 0);
            int32_t system = ParticleSystem_Create();
            int32_t type = ParticleType_Create();
            ParticleType_Shape(type, shape);
            ParticleType_Orientation(type, angle, angle, 0, 0, false);
            // the centre (48.7, 32.2) is truncated to (48, 32)
            ParticleSystem_CreateParticles(system, 48.7f, 32.2f, type, 1);
            ParticleSystem_Draw(system);
            std::string reference = ShapeArray(shape) +
                                    "W, H = 96, 64\n"
                                    "img = np.zeros((H, W, 3))\n"
                                    "for Y in range(H):\n"
                                    "    for X in range(W):\n";
            // the texel under each pixel centre: at 90 degrees the texel at
            // offset (ox, oy) from the centre lands at (48 + oy, 32 - ox)
            reference += angle == 0 ? "        u, v = X - 16, Y\n" : "        u, v = 63 - (Y - 0), X - 16\n";
            reference += "        if 0 <= u < 64 and 0 <= v < 64:\n"
                         "            b, g, r, a = shape[v, u]\n"
                         "            img[Y, X] = [r * a, g * a, b * a]\n";
            ExpectMatchesImage(Pixels(), reference, kWidth, kHeight);
            if (HasFailure()) {
                ADD_FAILURE() << "shape " << shape << " at " << angle << " degrees";
                return;
            }
            ParticleSystem_Destroy(system);
            ParticleType_Destroy(type);
        }
    }
}

}  // namespace
