// The high-score rows and their insertion rule.
#include "hiscore/high_score.h"

namespace {

// Keeps the score table in a fixed array, numbered 1 to 10 for callers and 0 to 9 inside, with
// InTable guarding the row accessors. HighScore_Add finds a place by score, shifts the lower rows
// and marks the table changed, while HighScore_Set and HighScore_SetRow write in place without
// sorting or marking.
HighScoreRow s_rows[HIGHSCORE_ROWS];
std::string s_defaultName = "<nobody>";
bool s_changed = false;
int32_t s_lastInserted = 0;

bool InTable(int32_t row) { return row >= 1 && row <= HIGHSCORE_ROWS; }

}  // namespace

void HighScore_Init()
{
    for (HighScoreRow& r : s_rows) {
        r.hasName = true;
        r.name = s_defaultName;
        r.score = 0;
    }
}

void HighScore_Clear() { HighScore_Init(); }

// Rows already filled keep their old name until the next HighScore_Init.
void HighScore_SetDefaultName(const char* name) { s_defaultName = name != nullptr ? name : ""; }

void HighScore_Set(int32_t row, const char* name, int32_t score)
{
    if (!InTable(row))
        return;
    s_rows[row - 1].hasName = true;
    s_rows[row - 1].name = name != nullptr ? name : "";
    s_rows[row - 1].score = score;
}

std::string HighScore_GetName(int32_t row) { return InTable(row) ? s_rows[row - 1].name : std::string(); }
int32_t HighScore_GetValue(int32_t row) { return InTable(row) ? s_rows[row - 1].score : 0; }
const HighScoreRow* HighScore_GetRow(int32_t row) { return InTable(row) ? &s_rows[row - 1] : nullptr; }

void HighScore_SetRow(int32_t row, const HighScoreRow& value)
{
    if (InTable(row))
        s_rows[row - 1] = value;
}

void HighScore_Add(const char* name, int32_t score)
{
    int32_t at = 0;
    // Equal scores stay above the newcomer: adding 50 to 90, 50, 20 stops at index 2, which is row
    // 3.
    while (at < HIGHSCORE_ROWS && s_rows[at].score >= score)
        ++at;
    if (at == HIGHSCORE_ROWS)
        return;
    // Runs from the bottom up so that a row is copied before it is overwritten.
    for (int32_t i = HIGHSCORE_ROWS - 1; i > at; --i)
        s_rows[i] = s_rows[i - 1];
    s_rows[at].hasName = true;
    s_rows[at].name = name != nullptr ? name : "";
    s_rows[at].score = score;
    s_lastInserted = at + 1;
    s_changed = true;
}

int32_t HighScore_LastInserted() { return s_lastInserted; }
bool HighScore_Changed() { return s_changed; }
void HighScore_SetChanged(bool changed) { s_changed = changed; }
