// The network_* built-ins and their registration (the "Networking.." step).
#pragma once

/// Empties the socket table and registers the family.
void InitNetworkFunctions();
