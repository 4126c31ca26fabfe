// Fuzz target of input playback: the bytes are a record file, played back
// frame by frame until playback stops at its end, at a short last record or
// at a record that is not valid input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "input/input_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/kinet_fuzz_playback_" + std::to_string(getpid()) + ".rec";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (IO_OpenRecordFile(path.c_str(), true)) {
        // One frame per record, and one more to reach the end.
        for (size_t frame = 0; frame <= size / INPUT_FRAME_SIZE + 1; ++frame)
            IO_PlaybackFrame();
    }
    IO_CloseRecordFile();
    std::remove(path.c_str());
    return 0;
}
