#include "app/Programa.h"

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // Everything the program creates is its user's alone (files 0600, folders 0700): the login code,
    // the settings with passwords, the logs with customers' messages, the engine's login storage.
    ::umask(077);
    return ExecutarPrograma(argc, argv);
}
