// Start and exit state of the core's globals.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/core_globals.h"
#include "core/memory_manager.h"

TEST(CoreGlobals, HighScoreDefaultsArePresentBeforeUse)
{
    const HighScoreDefaultTexts& t = HighScore_DefaultTexts();
    struct Case {
        const RefString* record;
        const char* text;
    };
    const Case cases[] = {{t.font, "Times New Roman"},
                          {t.caption, "Top Ten Players"},
                          {t.nobody, "<nobody>"},
                          {t.escapeHint, "press <Escape> to close"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(c.record, nullptr);
        EXPECT_STREQ(c.record->text, c.text);
        EXPECT_GE(c.record->refCount, 1);
    }
}

TEST(CoreGlobalsDeathTest, ExitBeforeAnyPackageRunsEveryHandlerCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process that only exits: every static exit handler of the core
    // runs on untouched state and the exit code survives.
    EXPECT_EXIT(std::exit(3), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(
        {
            MemoryManager_Free(MemoryManager_Alloc(1000, __FILE__, __LINE__, true));
            std::exit(4);
        },
        testing::ExitedWithCode(4), "");
}
