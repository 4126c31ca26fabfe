// Reads the machine id that systemd and D-Bus keep for this installation.
#include "platform/posix/machine_id_posix.h"

#include <cctype>
#include <fstream>

std::string Platform_GetMachineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        char c;
        // The id is 32 hexadecimal digits; a longer file is not one.
        while (id.size() <= 64 && in.get(c))
            if (!std::isspace(static_cast<unsigned char>(c)))
                id.push_back(c);
        if (!id.empty() && id.size() <= 64)
            return id;
    }
    return std::string();
}
