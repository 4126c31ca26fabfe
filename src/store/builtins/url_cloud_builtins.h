// Cloud, URL and player-launch built-ins of the platform family.
#pragma once

void Cloud_RegisterFunctions();
void Url_RegisterFunctions();
void PlayerLaunch_RegisterFunctions();
