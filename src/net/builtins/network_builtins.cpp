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
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Starts the network layer on first use: NewSocket, CreateServer and Connect call this before they
// touch a socket. Once a start succeeds, the static flag makes later calls return true without
// starting again; after a failed start the flag stays false, so the next call tries again.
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
    // The entry gets its socket before Create runs, because the failure path below cleans up
    // through Network_Destroy, which is given only the slot.
    auto* socket = new qvSocket(type);
    socket->tableIndex = slot;
    socket->receive.resize(64 * 1024);
    Network_Entry(slot)->socket = socket;
    // Only a UDP socket is opened here. Other types stay unopened in their slot until a later call
    // opens or connects them.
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
    BuiltinReader<1> a(argc, args);
    result->val = -1;
    if (a.Exactly("n"))
        result->val = NewSocket(a.LooseCastInt(0), "Cannot allocate any more sockets");
}

BUILTIN(F_NETWORK_Create_Socket_Ext)
{
    BuiltinReader<2> a(argc, args);
    // The default goes in before the arguments are checked, so each early return below answers -1
    // without setting it again.
    result->val = -1;
    if (!a.Exactly("nn"))
        return;
    int32_t slot = NewSocket(a.LooseCastInt(0), "Cannot allocate any more sockets");
    if (slot < 0)
        return;
    qvSocket* socket = Network_Entry(slot)->socket;
    // Bind is tried only when Create returned 0. If either fails, the slot is given back and the
    // script sees -1, so no half-opened socket stays in the table.
    if (socket->Create() != 0 || socket->Bind(a.LooseCastInt(1)) != 0) {
        Network_Destroy(slot);
        return;
    }
    // The second argument serves twice: it is the local port bound above and is also kept as the
    // socket's peerPort.
    socket->peerPort = a.LooseCastInt(1);
    result->val = slot;
}

namespace {

// Shared body of the two server built-ins, which differ only in the raw flag passed to qvServer.
// The result is the new server's slot, or -1 when the arguments, the client count, the table or
// Start refuse.
void CreateServer(RValue* result, int argc, RValue* args, bool raw)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1;
    if (!a.Exactly("nnn"))
        return;
    int32_t type = a.LooseCastInt(0), port = a.LooseCastInt(1), maximum = a.LooseCastInt(2);
    // Both bounds are checked before a slot is taken, so a refused count leaves the table as it
    // was. Counts from 1 to NET_MAX_CLIENTS go through.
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
    // The id and the table entry are in place before Start, so the server can be found by its slot
    // while it starts, and a failed Start can be undone through the slot alone.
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
    BuiltinReader<3> a(argc, args);
    // The default here is 0, unlike the -1 of the create and send calls. Bad arguments or an index
    // without a socket leave it; otherwise the script gets whatever the socket's connect call
    // returns.
    result->val = 0;
    if (!a.Exactly("nsn"))
        return;
    Startup();
    qvSocket* socket = SocketAt(a.LooseCastInt(0));
    if (socket == nullptr) {
        Error_Report("Illegal socket index", false);
        return;
    }
    const char* address = a.S(1);
    const int32_t port = a.LooseCastInt(2);
    result->val = handshake ? socket->ConnectHandshake(address, port) : socket->Connect(address, port);
}

}  // namespace

BUILTIN(F_NETWORK_Connect) { Connect(result, argc, args, true); }

BUILTIN(F_NETWORK_Connect_Raw) { Connect(result, argc, args, false); }

BUILTIN(F_NETWORK_Send_Packet)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1;
    if (a.Exactly("nnn"))
        result->val = Network_SendTcp(a.LooseCastInt(0), a.LooseCastInt(1), a.LooseCastInt(2), true);
}

BUILTIN(F_NETWORK_Send_Raw)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1;
    if (a.Exactly("nnn"))
        result->val = Network_SendTcp(a.LooseCastInt(0), a.LooseCastInt(1), a.LooseCastInt(2), false);
}

BUILTIN(F_NETWORK_Send_Broadcast)
{
    BuiltinReader<4> a(argc, args);
    result->val = -1;
    if (!a.Exactly("nnnn"))
        return;
    // Argument 2 is the buffer id. An unknown one is reported here and the call ends with -1
    // before anything is sent.
    if (Buffer_Get(a.LooseCastInt(2)) == nullptr) {
        Error_Report("Illegal Buffer ID", false);
        return;
    }
    result->val = Network_SendBroadcast(a.LooseCastInt(0), a.LooseCastInt(1), a.LooseCastInt(2), a.LooseCastInt(3));
}

BUILTIN(F_NETWORK_Send_UDP)
{
    BuiltinReader<5> a(argc, args);
    result->val = -1;
    if (a.Exactly("nsnnn"))
        result->val = Network_SendUdp(a.LooseCastInt(0), a.S(1), a.LooseCastInt(2), a.LooseCastInt(3), a.LooseCastInt(4),
                                      true);
}

BUILTIN(F_NETWORK_Send_UDP_Raw)
{
    BuiltinReader<5> a(argc, args);
    result->val = -1;
    if (a.Exactly("nsnnn"))
        result->val = Network_SendUdpBuffer(a.LooseCastInt(0), a.S(1), a.LooseCastInt(2), a.LooseCastInt(3),
                                            a.LooseCastInt(4));
}

BUILTIN(F_NETWORK_Resolve)
{
    BuiltinReader<1> a(argc, args);
    std::string text;
    if (a.Exactly("s"))
        Network_ResolveToText(a.S(0), &text);
    // The other built-ins write only result->val, but this one replaces the whole value with a
    // string, so the old contents are cleared first. Arguments that fail the check give an empty
    // string.
    RValue_Clear(result);
    *result = RValue_String(text.c_str());
}

BUILTIN(F_NETWORK_Receive_Packet)
{
    BuiltinReader<3> a(argc, args);
    result->val = 0;
    if (a.Exactly("nnn") && Buffer_Get(a.LooseCastInt(1)) == nullptr)
        Error_Report("Illegal Buffer ID", false);
}

BUILTIN(F_NETWORK_Destroy)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1;
    if (a.Exactly("n"))
        Network_Destroy(a.LooseCastInt(0));
}

BUILTIN(F_NETWORK_Set_Timeout)
{
    BuiltinReader<3> a(argc, args);
    result->val = 0;
    if (!a.Exactly("nnn"))
        return;
    // An index that yields no sending socket is passed over without a report, and the result is 0
    // either way.
    qvSocket* socket = Network_SendingSocket(a.LooseCastInt(0));
    if (socket != nullptr)
        socket->SetTimeouts(a.LooseCastInt(1), a.LooseCastInt(2));
}

BUILTIN(F_NETWORK_Set_Config)
{
    BuiltinReader<2> a(argc, args);
    result->val = 0;
    // The checks are written out because the two arguments follow different rules: the option must
    // be of kind VALUE_REAL exactly, so an int32 option is refused, while the value only has to
    // pass IsNumber. The count comes first, so neither argument is looked at when it may not be
    // there.
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (a.Kind(0) != VALUE_REAL || !a.IsNumber(1)) {
        Error_Report("Illegal argument type", false);
        return;
    }
    const int32_t option = a.LooseCastInt(0);
    switch (option) {
    case 0:
        Network_Config().connectTimeoutMs = a.LooseCastInt(1);
        break;
    case 1:
        // Any value above 0.5 turns this on: 1 does, while 0 and 0.5 turn it off. Options 0 and 1
        // change the shared configuration, not one socket.
        Network_Config().nonBlockingConnect = a.LooseReal(1) > 0.5;
        break;
    case 2:
    case 3:
        // For options 2 and 3 the second argument is a socket index, not a setting: (2, 5) sets
        // reliable on the socket in slot 5 and (3, 5) clears it. An index without a socket changes
        // nothing and still answers 0.
        if (qvSocket* socket = SocketAt(a.LooseCastInt(1)))
            socket->reliable = option == 2;
        break;
    default:
        Error_Report("network_set_config : unknown parameter", false);
        result->val = -1;
    }
}

namespace {

// The first number of each row is the argument count. It has to agree with the BuiltinReader size
// and the check inside the function, so change them together.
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

// Empties the socket table, then registers the built-ins. The network itself is not started here;
// that waits for the first call that goes through Startup.
void InitNetworkFunctions()
{
    Network_ClearTable();
    Function_AddTable(kNetworkFunctions);
}
