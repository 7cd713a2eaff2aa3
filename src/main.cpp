/*
 * Hands the command line to qova::app::main, whose result becomes the exit status.
 */
#include "app/cli.h"

int main(int argc, char** argv) {
    return qova::app::main(argc, argv);
}
