// First state and exit release of the core's process-wide globals. Each
// exit handler copes with state that was never used.
#include "core/core_globals.h"

namespace {

struct HighScoreDefaultsHolder {
    HighScoreDefaultTexts texts;

    HighScoreDefaultsHolder()
    {
        texts.font = RefString_Create("Times New Roman");
        texts.caption = RefString_Create("Top Ten Players");
        texts.nobody = RefString_Create("<nobody>");
        texts.escapeHint = RefString_Create("press <Escape> to close");
    }
    ~HighScoreDefaultsHolder()
    {
        texts.font = RefString_Free(texts.font);
        texts.caption = RefString_Free(texts.caption);
        texts.nobody = RefString_Free(texts.nobody);
        texts.escapeHint = RefString_Free(texts.escapeHint);
    }
};

HighScoreDefaultsHolder s_highScore;

}  // namespace

const HighScoreDefaultTexts& HighScore_DefaultTexts()
{
    return s_highScore.texts;
}
