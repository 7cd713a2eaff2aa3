#include "app/sortie_rotative.h"

#include <cerrno>
#include <string_view>
#include <system_error>

#include <spdlog/common.h>

namespace qova::app {
namespace fs = std::filesystem;

SortieRotative::SortieRotative(fs::path fichier, std::size_t taille_max, int anciens)
    : fichier_(std::move(fichier)), taille_max_(taille_max), anciens_(anciens) {
    std::error_code ignore;
    fs::create_directories(fichier_.parent_path(), ignore);
    if (!ouvrir())
        throw spdlog::spdlog_ex("impossible d'ouvrir le journal " + fichier_.string(), errno);
}

SortieRotative::~SortieRotative() = default;

bool SortieRotative::ouvrir() {
    const bool ouvert = sortie_.ouvrir(fichier_);
    const int erreur = errno;
    std::error_code ignore;
    const auto taille = fs::file_size(fichier_, ignore);
    taille_ = ignore ? 0 : static_cast<std::size_t>(taille);
    errno = erreur;
    return ouvert;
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
    // When the log could not be reopened the line is lost, never the program.
    if (sortie_.ecrire(std::string_view(ligne.data(), ligne.size()))) taille_ += ligne.size();
}

void SortieRotative::tourner() {
    sortie_.fermer();
    std::error_code ignore;
    for (int numero = anciens_; numero >= 1; --numero) {
        fs::path source = numero == 1 ? fichier_ : ancien(numero - 1);
        if (!fs::exists(source, ignore)) continue;
        fs::remove(ancien(numero), ignore);  // Windows will not rename over a file
        fs::rename(source, ancien(numero), ignore);
    }
    // Appending: if the log could not be moved aside, its lines are kept, not truncated.
    ouvrir();
}

}  // namespace qova::app
