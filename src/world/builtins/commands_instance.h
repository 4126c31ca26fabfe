// instance_create and the other instance built-ins over the instance commands.
#pragma once

#include "world/instance_commands.h"
