// Installs the world model's chunk reader and start-up, preparation and
// shutdown steps (objects, instances, built-in variables, error texts).
#pragma once

void WorldBridge_Install();
