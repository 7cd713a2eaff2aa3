// Runs a fuzz target over files instead of under libFuzzer: every file named, and every file of
// every folder named, in name order. A crash or a broken property aborts, naming the file.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

namespace {

std::vector<std::filesystem::path> fichiers(const std::filesystem::path& chemin) {
    if (!std::filesystem::is_directory(chemin)) return {chemin};
    std::vector<std::filesystem::path> liste;
    for (const auto& entree : std::filesystem::directory_iterator(chemin))
        if (entree.is_regular_file()) liste.push_back(entree.path());
    std::sort(liste.begin(), liste.end());
    return liste;
}

}  // namespace

int main(int argc, char** argv) {
    int lus = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& fichier : fichiers(argv[i])) {
            std::ifstream flux(fichier, std::ios::binary);
            if (!flux) {
                std::cerr << "illisible : " << fichier << '\n';
                return 1;
            }
            const std::vector<char> octets{std::istreambuf_iterator<char>(flux), {}};
            std::cerr << fichier.filename().string() << '\n';
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()),
                                   octets.size());
            ++lus;
        }
    }
    // An empty or missing corpus would pass while checking nothing.
    if (lus == 0) {
        std::cerr << "aucun fichier de corpus\n";
        return 1;
    }
    std::cerr << lus << " fichiers\n";
    return 0;
}
