// Program entry of the kinet runtime.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::printf("\n***************************************\n*     Quova Works Kinet v%d.%d(%d)[r%d]    *\n***************************************\t \n", 1, 0, 999, 32908);
    return 0;
}
