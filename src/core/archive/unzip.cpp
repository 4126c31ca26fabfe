// zip_unzip's archive layer over libzip.
#include "core/archive/unzip.h"

#include <cstring>
#include <vector>

#include <zip.h>

#include "core/console.h"
#include "core/file_replace.h"
#include "core/file_sandbox.h"
#include "core/shared_library.h"

// Unpacks a zip archive entry by entry into files below a folder. Command_Unzip opens the archive,
// checks the name of each entry that has data and hands the entry to WriteEntry, which inflates it
// in pieces into a replacement file and commits that file only when the byte count matches the
// archive's own figure. The libzip functions are reached through a table bound on first use, not
// through linked symbols. A bad entry costs only itself: its reason is printed and the loop goes
// on with the next one.
bool Unzip_IsSafeEntryName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\')
        return false;
    // This refuses "C:file" as well as "C:/file". Reading name[1] stays in bounds because name[0]
    // is a letter here, so at worst it is the terminator.
    if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':')
        return false;
    const char* part = name;
    // The loop also visits the terminator, so the last part is checked like the others and "a/.."
    // is refused.
    for (const char* c = name;; ++c) {
        // Without the unsigned cast, bytes of 0x80 and above (UTF-8 names) would be negative where
        // char is signed and be refused as control characters.
        if (*c != '\0' && static_cast<unsigned char>(*c) < 0x20)
            return false;
        if (*c == '/' || *c == '\\' || *c == '\0') {
            // Only a part of exactly two dots is refused: "a/../b" fails, while "..b" and "a/..."
            // pass.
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
    // decltype takes the signature from zip.h without using the function, so the table needs no
    // link to the library.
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
    // The initialiser runs once, so a failed load is remembered as well: later calls get null
    // without another try.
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

// Piece of an entry inflated at a time: no entry is held whole.
constexpr size_t kPieceBytes = 64 * 1024;

// Why an entry was not written, for its line in the log; empty when it was.
std::string WriteEntry(const ZipApi& z, zip_t* archive, zip_uint64_t index, zip_uint64_t size, const std::string& target)
{
    zip_file_t* file = z.fopen_index(archive, index, 0);
    if (file == nullptr)
        return "could not be read";
    ReplaceFile out;
    if (!File_CreateFolderFor(target.c_str()) || !FileReplace_Begin(&out, target)) {
        z.fclose(file);
        return "could not be written";
    }
    std::vector<uint8_t> piece(kPieceBytes);
    zip_uint64_t got = 0;
    std::string failure;
    for (;;) {
        zip_int64_t n = z.fread(file, piece.data(), piece.size());
        if (n == 0) {
            // Reaching the end is not enough: fewer bytes than the archive states also keeps the
            // old file.
            if (got != size)
                failure = "is shorter than it says";
            break;
        }
        if (n < 0) {
            // the library checks the data against the entry's CRC at its end
            failure = "is damaged (its data fails its check)";
            break;
        }
        got += static_cast<zip_uint64_t>(n);
        // Tested before the write, so an entry that states 10 bytes but inflates to thousands
        // stops at the first piece that passes 10, and that piece is not written.
        if (got > size) {
            failure = "holds more data than it says";
            break;
        }
        if (!FileReplace_Write(&out, piece.data(), static_cast<size_t>(n))) {
            failure = "could not be written (is the disk full?)";
            break;
        }
    }
    z.fclose(file);
    // Commit comes last because a write problem may show only here; its failure is reported like a
    // failed write.
    if (failure.empty() && !FileReplace_Commit(&out))
        failure = "could not be written (is the disk full?)";
    FileReplace_Discard(&out);
    return failure;
}

}  // namespace

int32_t Command_Unzip(const std::string& archivePath, const std::string& folder)
{
    const ZipApi* z = archivePath.empty() ? nullptr : Zip();
    int error = 0;
    // An empty path and a library that cannot be loaded both leave the archive null and end in the
    // same message and result 0.
    zip_t* archive = z == nullptr ? nullptr : z->open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        LoadSave_Log("Unable to open %s for decompression\n", archivePath.c_str());
        return 0;
    }
    zip_int64_t count = z->get_num_entries(archive, 0);
    int32_t kept = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        z->stat_init(&st);
        // libzip marks in st.valid which fields it filled in; the size and name are used below, so
        // an entry without either is skipped.
        if (z->stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_NAME)) {
            OutputConsole->Output("zip_unzip: entry %lld could not be read; not written\n", static_cast<long long>(i));
            continue;
        }
        if (st.size == 0) {
            ++kept;  // folders and empty files: nothing to write
            continue;
        }
        if (!Unzip_IsSafeEntryName(st.name)) {
            OutputConsole->Output("zip_unzip: entry '%s' would leave the target folder; not written\n", st.name);
            continue;
        }
        // An empty mapped path is treated as a failed write of this entry alone.
        std::string target = LoadSave_SavePath((folder + "/" + st.name).c_str());
        std::string failure = target.empty() ? "could not be written" : WriteEntry(*z, archive, static_cast<zip_uint64_t>(i), st.size, target);
        if (failure.empty())
            ++kept;
        else
            OutputConsole->Output("zip_unzip: entry '%s' %s; not written\n", st.name, failure.c_str());
    }
    z->close(archive);
    return kept;
}
