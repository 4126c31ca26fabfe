// Installs the buffer family's start-up step and connects asynchronous
// buffer saves and loads to the pending-request list.
#pragma once

void NetBridge_Install();
