#include "app/cli.h"
#include "platform/http.h"

int main(int argc, char** argv) {
    // The HTTP library's global set-up is not safe once threads run.
    qova::platform::initialiser_http();
    return qova::app::main(argc, argv);
}
