#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace qova::test {

// A private HOME with its XDG folders, removed at destruction. Every test that touches the
// file system uses one so that nothing of the user's is ever read or written.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path config() const { return root_ / "config"; }
    std::filesystem::path data() const { return root_ / "data"; }
    std::filesystem::path state() const { return root_ / "state"; }

    // HOME and the XDG variables pointing into this folder, for a child process.
    std::map<std::string, std::string> env() const;

  private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Reads a whole file as bytes; an absent file gives an empty string.
std::string lire_fichier(const std::filesystem::path& chemin);
void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu);

// The permission bits of a path (as `stat` shows them), 0 when it does not exist.
unsigned mode(const std::filesystem::path& chemin);

}  // namespace qova::test
