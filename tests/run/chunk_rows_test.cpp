// The chunk rows of every module as the loader and the package check read
// them: one row per tag, and a row that reads nothing says why and reads no
// entry list from the chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "run/modules.h"

namespace {

TEST(ChunkRows, EachTagHasOneRowAndARowThatReadsNothingSaysWhy)
{
    size_t count = 0;
    const KinetModule* const* modules = Modules_List(&count);
    std::set<std::string> tags;
    for (size_t m = 0; m < count; ++m) {
        for (size_t i = 0; i < modules[m]->chunkCount; ++i) {
            const ChunkRow& row = modules[m]->chunks[i];
            SCOPED_TRACE(std::string(modules[m]->name) + ": " + row.tag);
            EXPECT_EQ(std::strlen(row.tag), 4u);
            EXPECT_TRUE(tags.insert(row.tag).second) << "a second row for the tag";
            EXPECT_EQ(row.read == nullptr, row.skipped != nullptr);
            // Only a row's own check may hold a chunk it does not read to a shape.
            if (row.read == nullptr) {
                EXPECT_EQ(row.entrySize, kChunkNotListed);
            }
            EXPECT_EQ(Modules_FindChunk(row.tag), &row);
        }
    }
}

}  // namespace
