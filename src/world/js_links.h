// What the JavaScript runtime needs of the world: every instance as a
// collector root and the resource names of the "resource" object.
#pragma once

void World_InstallJSLinks();
