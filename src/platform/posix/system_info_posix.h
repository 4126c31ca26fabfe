// Facts about the machine that the platform-service built-ins and variables
// report: the locale's language and region, whether a network interface is
// up, and the machine's id.
#pragma once

#include <string>

/// The language code of the user's locale (LC_ALL, LC_MESSAGES, LANG in that
/// order) from the table of primary languages: "da_DK.UTF-8" gives "da",
/// "nb_NO" "no"; "--" for none, "C", "POSIX" or a language the table lacks.
std::string SystemInfo_Language();
/// The region of the same locale: "da_DK.UTF-8" gives "DK"; "" when none.
std::string SystemInfo_Region();
/// True when an interface other than loopback is up and has an address.
bool SystemInfo_NetworkConnected();
