#include "app/Programa.h"

int main(int argc, char *argv[])
{
    return ExecutarPrograma(argc, argv);
}
