#pragma once

#include <filesystem>
#include <string_view>

namespace qova::platform {

// A file open for appending, private to the user and not inherited by child processes. Each
// `ecrire` is one system write, so with appending it lands whole at the end of the file even
// when other processes write to it too.
class FichierAjout {
  public:
    FichierAjout() = default;
    ~FichierAjout() { fermer(); }
    FichierAjout(const FichierAjout&) = delete;
    FichierAjout& operator=(const FichierAjout&) = delete;

    // Opens (creating) `fichier`, closing what was open; whether it worked, errno telling why
    // not.
    bool ouvrir(const std::filesystem::path& fichier);
    bool ouvert() const { return fd_ >= 0; }
    // Whether anything was written.
    bool ecrire(std::string_view texte);
    void fermer() noexcept;

  private:
    int fd_ = -1;
};

}  // namespace qova::platform
