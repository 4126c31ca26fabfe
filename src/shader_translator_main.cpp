// kinet-shaderc: the shader translator program. kinet starts it with a batch
// of shader texts on standard input (platform/hlsl/translation_wire.h), under
// an address-space limit and time limits, and reads one answer per shader
// from standard output as each is done. The translator libraries run here so
// that a text that crashes them or runs them out of memory ends this process
// and not the game.
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "platform/hlsl/glslang/hlsl_translate.h"
#include "platform/hlsl/translation_wire.h"

namespace {

bool ReadAll(int fd, std::string* bytes)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        bytes->append(buffer, static_cast<size_t>(n));
    }
}

/// Writes a piece whole, at once, so that the runtime has every finished
/// shader's answer even if the next one kills this process.
void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(kTranslatorBadRequest);
        done += static_cast<size_t>(n);
    }
}

}  // namespace

int main()
{
    try {
        std::string request;
        std::vector<std::string> texts;
        if (!ReadAll(STDIN_FILENO, &request) || !TranslationWire_ReadRequest(request, &texts))
            return kTranslatorBadRequest;
        request.clear();
        for (size_t i = 0; i + 1 < texts.size(); i += 2) {
            ShaderTranslation t;
            if (Hlsl_TranslateStage(texts[i].c_str(), 0, &t)) {
                WriteAll(STDOUT_FILENO, std::string(1, kWireVertexDone));
                Hlsl_TranslateStage(texts[i + 1].c_str(), 1, &t);
            }
            WriteAll(STDOUT_FILENO, TranslationWire_ResultPiece(t));
        }
    } catch (const std::bad_alloc&) {
        return kTranslatorOutOfMemory;
    }
    return 0;
}
