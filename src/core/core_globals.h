// Globals whose first state is set before the program's entry and which are
// released at process exit: the high-score table's default texts.
#pragma once

#include "core/rvalue.h"

/// Default texts of the high-score table, one reference each, held for the
/// whole run: font name, caption, empty-row name and closing hint.
struct HighScoreDefaultTexts {
    RefString* font;        // "Times New Roman"
    RefString* caption;     // "Top Ten Players"
    RefString* nobody;      // "<nobody>"
    RefString* escapeHint;  // "press <Escape> to close"
};

/// The texts; every record stays valid until process exit.
const HighScoreDefaultTexts& HighScore_DefaultTexts();
