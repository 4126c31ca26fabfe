// The 16 network_* built-ins. They check their own arguments: a wrong count
// reports "Illegal argument count", a number or address of the wrong kind
// "Illegal argument type"; both are reported and the default result is
// returned.
#include "net/builtins/network_builtins.h"

#include <string>

#include "core/buffer_registry.h"
#include "core/rvalue.h"
#include "net/net_table.h"
#include "net/qv_server.h"
#include "net/qv_socket.h"
#include "net/socket_layer.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Every number kind a script can pass counts as a number.
bool IsNumber(const RValue& v)
{
    uint32_t k = RValue_Kind(v);
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

double Number(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_INT32:
        return v.v32;
    case VALUE_INT64:
        return static_cast<double>(v.v64);
    default:
        return v.val;
    }
}

int32_t Int(const RValue& v) { return static_cast<int32_t>(Number(v)); }

// Checks the count and the kinds ('n' number, 's' string) of the arguments.
bool Check(int argc, const RValue* args, const char* kinds)
{
    int want = 0;
    while (kinds[want] != 0)
        ++want;
    if (argc != want) {
        Error_Report("Illegal argument count", false);
        return false;
    }
    for (int i = 0; i < want; ++i) {
        bool ok = kinds[i] == 's' ? RValue_Kind(args[i]) == VALUE_STRING && RValue_GetString(&args[i]) != nullptr
                                  : IsNumber(args[i]);
        if (!ok) {
            Error_Report("Illegal argument type", false);
            return false;
        }
    }
    return true;
}

bool Startup()
{
    static bool started = false;
    if (!started)
        started = Network_Startup();
    return started;
}

// A new socket entry of a type (a UDP socket opened at once); -1 on failure.
int32_t NewSocket(int32_t type, const char* fullMessage)
{
    Startup();
    if (type == NET_SOCKET_BLUETOOTH)
        Error_Report("Error: Bluetooth not yet implemented", false);
    int32_t slot = Network_AllocSocketSlot();
    if (slot < 0) {
        Error_Report(fullMessage, false);
        return -1;
    }
    auto* socket = new qvSocket(type);
    socket->tableIndex = slot;
    socket->receive.resize(64 * 1024);
    Network_Entry(slot)->socket = socket;
    if (type == NET_SOCKET_UDP && socket->Create() != 0) {
        Network_Destroy(slot);
        return -1;
    }
    return slot;
}

// The socket of an index naming a socket entry, else null.
qvSocket* SocketAt(int32_t index)
{
    NetSocketEntry* e = Network_Entry(index);
    return e != nullptr && e->inUse ? e->socket : nullptr;
}

}  // namespace

BUILTIN(F_NETWORK_Create_Socket)
{
    result->val = -1;
    if (Check(argc, args, "n"))
        result->val = NewSocket(Int(args[0]), "Cannot allocate any more sockets");
}

BUILTIN(F_NETWORK_Create_Socket_Ext)
{
    result->val = -1;
    if (!Check(argc, args, "nn"))
        return;
    int32_t slot = NewSocket(Int(args[0]), "Cannot allocate any more sockets");
    if (slot < 0)
        return;
    qvSocket* socket = Network_Entry(slot)->socket;
    if (socket->Create() != 0 || socket->Bind(Int(args[1])) != 0) {
        Network_Destroy(slot);
        return;
    }
    socket->peerPort = Int(args[1]);
    result->val = slot;
}

namespace {

void CreateServer(RValue* result, int argc, RValue* args, bool raw)
{
    result->val = -1;
    if (!Check(argc, args, "nnn"))
        return;
    int32_t type = Int(args[0]), port = Int(args[1]), maximum = Int(args[2]);
    if (maximum > NET_MAX_CLIENTS) {
        std::string text = "Maximum number of clients for server must be less than " + std::to_string(NET_MAX_CLIENTS) +
                           " on this platform";
        Error_Report(text.c_str(), false);
        return;
    }
    if (maximum < 1) {
        Error_Report("Maximum number of clients for server cannot be less than 1", false);
        return;
    }
    if (type == NET_SOCKET_BLUETOOTH)
        Error_Report("Error: Bluetooth not yet implemented", false);
    Startup();
    int32_t slot = Network_AllocSocketSlot();
    if (slot < 0) {
        Error_Report("Cannot allocate anymore sockets", false);
        return;
    }
    auto* server = new qvServer(raw);
    server->SetId(slot);
    Network_Entry(slot)->server = server;
    if (server->Start(type, port, maximum) != 0) {
        Network_Destroy(slot);
        return;
    }
    server->SetId(slot);
    result->val = slot;
}

}  // namespace

BUILTIN(F_NETWORK_Create_Server) { CreateServer(result, argc, args, false); }

BUILTIN(F_NETWORK_Create_Server_Raw) { CreateServer(result, argc, args, true); }

namespace {

void Connect(RValue* result, int argc, RValue* args, bool handshake)
{
    result->val = 0;
    if (!Check(argc, args, "nsn"))
        return;
    Startup();
    qvSocket* socket = SocketAt(Int(args[0]));
    if (socket == nullptr) {
        Error_Report("Illegal socket index", false);
        return;
    }
    const char* address = RValue_GetString(&args[1]);
    result->val = handshake ? socket->ConnectHandshake(address, Int(args[2])) : socket->Connect(address, Int(args[2]));
}

}  // namespace

BUILTIN(F_NETWORK_Connect) { Connect(result, argc, args, true); }

BUILTIN(F_NETWORK_Connect_Raw) { Connect(result, argc, args, false); }

BUILTIN(F_NETWORK_Send_Packet)
{
    result->val = -1;
    if (Check(argc, args, "nnn"))
        result->val = Network_SendTcp(Int(args[0]), Int(args[1]), Int(args[2]), true);
}

BUILTIN(F_NETWORK_Send_Raw)
{
    result->val = -1;
    if (Check(argc, args, "nnn"))
        result->val = Network_SendTcp(Int(args[0]), Int(args[1]), Int(args[2]), false);
}

BUILTIN(F_NETWORK_Send_Broadcast)
{
    result->val = -1;
    if (!Check(argc, args, "nnnn"))
        return;
    if (Buffer_Get(Int(args[2])) == nullptr) {
        Error_Report("Illegal Buffer ID", false);
        return;
    }
    result->val = Network_SendBroadcast(Int(args[0]), Int(args[1]), Int(args[2]), Int(args[3]));
}

BUILTIN(F_NETWORK_Send_UDP)
{
    result->val = -1;
    if (Check(argc, args, "nsnnn"))
        result->val = Network_SendUdp(Int(args[0]), RValue_GetString(&args[1]), Int(args[2]), Int(args[3]), Int(args[4]), true);
}

BUILTIN(F_NETWORK_Send_UDP_Raw)
{
    result->val = -1;
    if (Check(argc, args, "nsnnn"))
        result->val = Network_SendUdpBuffer(Int(args[0]), RValue_GetString(&args[1]), Int(args[2]), Int(args[3]), Int(args[4]));
}

BUILTIN(F_NETWORK_Resolve)
{
    std::string text;
    if (Check(argc, args, "s"))
        Network_ResolveToText(RValue_GetString(&args[0]), &text);
    RValue_Clear(result);
    *result = RValue_String(text.c_str());
}

BUILTIN(F_NETWORK_Receive_Packet)
{
    result->val = 0;
    if (Check(argc, args, "nnn") && Buffer_Get(Int(args[1])) == nullptr)
        Error_Report("Illegal Buffer ID", false);
}

BUILTIN(F_NETWORK_Destroy)
{
    result->val = -1;
    if (Check(argc, args, "n"))
        Network_Destroy(Int(args[0]));
}

BUILTIN(F_NETWORK_Set_Timeout)
{
    result->val = 0;
    if (!Check(argc, args, "nnn"))
        return;
    qvSocket* socket = Network_SendingSocket(Int(args[0]));
    if (socket != nullptr)
        socket->SetTimeouts(Int(args[1]), Int(args[2]));
}

BUILTIN(F_NETWORK_Set_Config)
{
    result->val = 0;
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (RValue_Kind(args[0]) != VALUE_REAL || !IsNumber(args[1])) {
        Error_Report("Illegal argument type", false);
        return;
    }
    switch (Int(args[0])) {
    case 0:
        Network_Config().connectTimeoutMs = Int(args[1]);
        break;
    case 1:
        Network_Config().nonBlockingConnect = Number(args[1]) > 0.5;
        break;
    case 2:
    case 3:
        if (qvSocket* socket = SocketAt(Int(args[1])))
            socket->reliable = Int(args[0]) == 2;
        break;
    default:
        Error_Report("network_set_config : unknown parameter", false);
        result->val = -1;
    }
}

namespace {

const BuiltinRegistration kNetworkFunctions[] = {
    {"network_create_socket", F_NETWORK_Create_Socket, 1, 0},
    {"network_create_socket_ext", F_NETWORK_Create_Socket_Ext, 2, 0},
    {"network_create_server", F_NETWORK_Create_Server, 3, 0},
    {"network_create_server_raw", F_NETWORK_Create_Server_Raw, 3, 0},
    {"network_connect", F_NETWORK_Connect, 3, 0},
    {"network_connect_raw", F_NETWORK_Connect_Raw, 3, 0},
    {"network_send_packet", F_NETWORK_Send_Packet, 3, 0},
    {"network_send_raw", F_NETWORK_Send_Raw, 3, 0},
    {"network_send_broadcast", F_NETWORK_Send_Broadcast, 4, 0},
    {"network_send_udp", F_NETWORK_Send_UDP, 5, 0},
    {"network_send_udp_raw", F_NETWORK_Send_UDP_Raw, 5, 0},
    {"network_resolve", F_NETWORK_Resolve, 1, 0},
    {"network_receive_packet", F_NETWORK_Receive_Packet, 3, 0},
    {"network_destroy", F_NETWORK_Destroy, 1, 0},
    {"network_set_timeout", F_NETWORK_Set_Timeout, 3, 0},
    {"network_set_config", F_NETWORK_Set_Config, 2, 0},
};

}  // namespace

void InitNetworkFunctions()
{
    Network_ClearTable();
    Function_AddTable(kNetworkFunctions);
}
