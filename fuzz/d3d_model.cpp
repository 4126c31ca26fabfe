// Fuzz target of model files (d3d_model_load's text: a version line, a
// record count, then one record per line). A text the reader takes must
// write a model text that reads back to the same records and text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/d3d/d3d_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CD3DModel model;
    if (!model.Parse(reinterpret_cast<const char*>(data), size))
        return 0;
    (void)model.Records();
    // A count far past the lines present is made up of zeroed records (a
    // million at most); writing and reading those back again only slows the
    // search down.
    if (model.RecordCount() > 65536)
        return 0;
    std::string text = model.Text();
    CD3DModel again;
    if (!again.Parse(text.data(), text.size()) || again.RecordCount() != model.RecordCount() || again.Text() != text)
        __builtin_trap();
    return 0;
}
