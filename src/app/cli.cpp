#include "app/cli.h"

#include <cstdio>

namespace qova::app {

// Until the command line is built the program can only say so.
int main(int, char**) {
    std::fputs("qova-memo : la ligne de commande n'est pas encore disponible\n", stderr);
    return 1;
}

}  // namespace qova::app
