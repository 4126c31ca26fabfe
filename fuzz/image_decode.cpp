// Fuzz target of the image decoders: the kind is taken from the signature as
// texture pages and sprite files are read, and a decoded image must hold
// exactly width x height pixels.
#include <cstddef>
#include <cstdint>

#include "graphics/images/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedImage image;
    if (Image_Decode(data, size, &image)) {
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
            __builtin_trap();
    }
    int width = 0, height = 0;
    Image_ReadPNGSize(data, size, &width, &height);
    return 0;
}
