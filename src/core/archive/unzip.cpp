// zip_unzip's archive layer over libzip.
#include "core/archive/unzip.h"

#include <cstring>
#include <vector>

#include <zip.h>

#include "core/file_sandbox.h"
#include "core/shared_library.h"

bool Unzip_IsSafeEntryName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\')
        return false;
    if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':')
        return false;
    const char* part = name;
    for (const char* c = name;; ++c) {
        if (*c != '\0' && static_cast<unsigned char>(*c) < 0x20)
            return false;
        if (*c == '/' || *c == '\\' || *c == '\0') {
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*c == '\0')
                return true;
            part = c + 1;
        }
    }
}

namespace {

// libzip is opened by the first zip_unzip: a game that unpacks nothing never
// loads it nor the libraries it brings.
struct ZipApi {
    decltype(&::zip_open) open;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_close) close;
};

// The functions, or null when the library is missing or lacks one of them.
const ZipApi* Zip()
{
    static const ZipApi* s_api = [] () -> const ZipApi* {
        static ZipApi api{};
        bool bound = SharedLibrary_OpenAll("libzip.so.4", {SharedLibrary_Slot("zip_open", &api.open),
                                                           SharedLibrary_Slot("zip_get_num_entries", &api.get_num_entries),
                                                           SharedLibrary_Slot("zip_stat_init", &api.stat_init),
                                                           SharedLibrary_Slot("zip_stat_index", &api.stat_index),
                                                           SharedLibrary_Slot("zip_fopen_index", &api.fopen_index),
                                                           SharedLibrary_Slot("zip_fread", &api.fread),
                                                           SharedLibrary_Slot("zip_fclose", &api.fclose),
                                                           SharedLibrary_Slot("zip_close", &api.close)});
        return bound ? &api : nullptr;
    }();
    return s_api;
}

// Reads one entry whole; false when it is damaged or not as long as it says.
bool ReadEntry(const ZipApi& z, zip_t* archive, zip_uint64_t index, zip_uint64_t size, std::vector<uint8_t>* data)
{
    zip_file_t* file = z.fopen_index(archive, index, 0);
    if (file == nullptr)
        return false;
    data->resize(static_cast<size_t>(size) + 1);
    zip_uint64_t got = 0;
    for (;;) {
        zip_int64_t n = z.fread(file, data->data() + got, data->size() - got);
        if (n <= 0) {
            z.fclose(file);
            return n == 0 && got == size;
        }
        got += static_cast<zip_uint64_t>(n);
        if (got > size) {
            z.fclose(file);
            return false;
        }
    }
}

}  // namespace

int32_t Command_Unzip(const std::string& archivePath, const std::string& folder)
{
    const ZipApi* z = archivePath.empty() ? nullptr : Zip();
    int error = 0;
    zip_t* archive = z == nullptr ? nullptr : z->open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        LoadSave_Log("Unable to open %s for decompression\n", archivePath.c_str());
        return 0;
    }
    zip_int64_t count = z->get_num_entries(archive, 0);
    int64_t total = 0;
    std::vector<uint8_t> data;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        z->stat_init(&st);
        if (z->stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_NAME))
            continue;
        if (st.size == 0)
            continue;
        if (!Unzip_IsSafeEntryName(st.name)) {
            LoadSave_Log("zip_unzip: entry '%s' would leave the target folder; skipped\n", st.name);
            continue;
        }
        if (st.size > static_cast<zip_uint64_t>(UNZIP_MAX_ENTRY_BYTES) ||
            total + static_cast<int64_t>(st.size) > UNZIP_MAX_TOTAL_BYTES) {
            LoadSave_Log("zip_unzip: entry '%s' is too large; skipped\n", st.name);
            continue;
        }
        if (!ReadEntry(*z, archive, static_cast<zip_uint64_t>(i), st.size, &data)) {
            LoadSave_Log("zip_unzip: entry '%s' could not be read\n", st.name);
            continue;
        }
        total += static_cast<int64_t>(st.size);
        std::string target = folder + "/" + st.name;
        if (!LoadSave_WriteSaveFile(target.c_str(), data.data(), static_cast<int32_t>(st.size)))
            LoadSave_Log("zip_unzip: could not write '%s'\n", target.c_str());
    }
    z->close(archive);
    return static_cast<int32_t>(count);
}
