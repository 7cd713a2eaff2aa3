// A writer process for the store's robustness tests: writes `nombre` reminders into the store
// at `chemin`, printing each id on its own line once its write has returned.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/storage.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage : %s CHEMIN PREFIXE NOMBRE\n", argv[0]);
        return 2;
    }
    try {
        qova::core::Storage store(argv[1]);
        const std::string prefixe = argv[2];
        const int nombre = std::stoi(argv[3]);
        for (int i = 0; i < nombre; ++i) {
            std::string id = prefixe + "-" + std::to_string(i);
            store.upsert(qova::core::Rappel({.body = "écrit par " + prefixe, .id = id}));
            // One write(2) per line: the reader never sees half an id.
            std::string ligne = id + "\n";
            if (::write(STDOUT_FILENO, ligne.data(), ligne.size()) != ssize_t(ligne.size()))
                return 3;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
