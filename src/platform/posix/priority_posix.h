// Process priority as a nice value (raising it may need privileges; a
// refusal leaves the priority as it was).
#pragma once

void Priority_SetNice(int nice);
