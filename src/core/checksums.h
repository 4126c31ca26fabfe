// Alternative name of the checksum header.
#pragma once

#include "core/checksum.h"
