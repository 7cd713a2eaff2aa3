#include "app/sortie_rotative.h"

#include <system_error>

namespace qova::app {
namespace fs = std::filesystem;

SortieRotative::SortieRotative(fs::path fichier, std::size_t taille_max, int anciens)
    : fichier_(std::move(fichier)), taille_max_(taille_max), anciens_(anciens) {
    sortie_.open(fichier_.string(), false);
    taille_ = sortie_.size();
}

fs::path SortieRotative::ancien(int numero) const {
    return fichier_.string() + "." + std::to_string(numero);
}

void SortieRotative::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t ligne;
    formatter_->format(msg, ligne);
    // An empty file is never rotated, or one line longer than the limit would push every
    // older part out with nothing but empty files.
    if (taille_ > 0 && taille_ + ligne.size() >= taille_max_) tourner();
    sortie_.write(ligne);
    taille_ += ligne.size();
}

void SortieRotative::flush_() {
    sortie_.flush();
}

void SortieRotative::tourner() {
    sortie_.close();
    std::error_code ignore;
    for (int numero = anciens_; numero >= 1; --numero) {
        fs::path source = numero == 1 ? fichier_ : ancien(numero - 1);
        if (!fs::exists(source, ignore)) continue;
        fs::remove(ancien(numero), ignore);  // Windows will not rename over a file
        fs::rename(source, ancien(numero), ignore);
    }
    // Appending: if the log could not be moved aside, its lines are kept, not truncated.
    sortie_.open(fichier_.string(), false);
    taille_ = sortie_.size();
}

}  // namespace qova::app
