// Container ids: a new container takes the lowest emptied id, else a new
// one at the end, however the ids were emptied.
#include <gtest/gtest.h>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_registry.h"

namespace {

class DsRegistryIds : public ::testing::Test {
protected:
    void SetUp() override { Ds_DestroyAll(); }
    void TearDown() override { Ds_DestroyAll(); }
};

TEST_F(DsRegistryIds, NewContainersTakeTheLowestEmptiedId)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(DsMap_Create(), i);
    DsMap_Destroy(4);
    DsMap_Destroy(1);
    DsMap_Destroy(3);
    DsMap_Destroy(3);  // an empty slot again: offered once
    EXPECT_EQ(DsMap_Create(), 1);
    EXPECT_EQ(DsMap_Create(), 3);
    EXPECT_EQ(DsMap_Create(), 4);
    EXPECT_EQ(DsMap_Create(), 6);
    // a reserved id is not handed out twice before its container is stored
    DsMap_Destroy(2);
    int32_t reserved = DsMap_NewIndex();
    EXPECT_EQ(reserved, 2);
    EXPECT_EQ(DsMap_NewIndex(), 7);
}

TEST_F(DsRegistryIds, EveryKindStartsAgainFromZeroAfterDestroyAll)
{
    for (int i = 0; i < 3; ++i)
        DsList_Create();
    DsList_DestroyId(1);
    Ds_DestroyAll();
    EXPECT_EQ(DsList_Create(), 0);
    EXPECT_EQ(DsList_Create(), 1);
    EXPECT_EQ(DsList_Create(), 2);
}

}  // namespace
