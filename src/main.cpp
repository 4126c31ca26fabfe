// Program entry of the kinet runtime.
#include "run/entry.h"

int main(int argc, char** argv)
{
    return Kinet_Main(argc, argv);
}
