#include "app/sortie_rotative.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include <spdlog/common.h>

#ifdef _WIN32
#include <io.h>
#define QOVA_OPEN ::_open
#define QOVA_WRITE ::_write
#define QOVA_CLOSE ::_close
constexpr int DRAPEAUX = _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY;
constexpr int MODE = _S_IREAD | _S_IWRITE;
#else
#include <unistd.h>
#define QOVA_OPEN ::open
#define QOVA_WRITE ::write
#define QOVA_CLOSE ::close
constexpr int DRAPEAUX = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
constexpr int MODE = 0600;
#endif

namespace qova::app {
namespace fs = std::filesystem;

SortieRotative::SortieRotative(fs::path fichier, std::size_t taille_max, int anciens)
    : fichier_(std::move(fichier)), taille_max_(taille_max), anciens_(anciens) {
    std::error_code ignore;
    fs::create_directories(fichier_.parent_path(), ignore);
    ouvrir();
    if (fd_ < 0)
        throw spdlog::spdlog_ex("impossible d'ouvrir le journal " + fichier_.string(), errno);
}

SortieRotative::~SortieRotative() {
    if (fd_ >= 0) QOVA_CLOSE(fd_);
}

void SortieRotative::ouvrir() {
    fd_ = QOVA_OPEN(fichier_.string().c_str(), DRAPEAUX, MODE);
    std::error_code ignore;
    const auto taille = fs::file_size(fichier_, ignore);
    taille_ = ignore ? 0 : static_cast<std::size_t>(taille);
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
    if (fd_ < 0) return;  // the log could not be reopened: lose the line, never the program
    // One write per line: with O_APPEND the line lands whole at the end of the file.
    if (QOVA_WRITE(fd_, ligne.data(), static_cast<unsigned>(ligne.size())) > 0)
        taille_ += ligne.size();
}

void SortieRotative::tourner() {
    if (fd_ >= 0) QOVA_CLOSE(fd_);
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
