// The network_* built-ins and their registration (the "Networking.." step).
#pragma once

#include "script/function_registry.h"

/// Empties the socket table and registers the family.
void InitNetworkFunctions();

BUILTIN(F_NETWORK_Create_Socket);
BUILTIN(F_NETWORK_Create_Socket_Ext);
BUILTIN(F_NETWORK_Create_Server);
BUILTIN(F_NETWORK_Create_Server_Raw);
BUILTIN(F_NETWORK_Connect);
BUILTIN(F_NETWORK_Connect_Raw);
BUILTIN(F_NETWORK_Send_Packet);
BUILTIN(F_NETWORK_Send_Raw);
BUILTIN(F_NETWORK_Send_Broadcast);
BUILTIN(F_NETWORK_Send_UDP);
BUILTIN(F_NETWORK_Send_UDP_Raw);
BUILTIN(F_NETWORK_Resolve);
BUILTIN(F_NETWORK_Receive_Packet);
BUILTIN(F_NETWORK_Destroy);
BUILTIN(F_NETWORK_Set_Timeout);
BUILTIN(F_NETWORK_Set_Config);
