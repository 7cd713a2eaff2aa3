#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace qova::test {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class DossierTemporaire {
  public:
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    const std::filesystem::path& chemin() const { return chemin_; }

  private:
    std::filesystem::path chemin_;
};

// Sets an environment variable for the rest of the test, then puts back its former value.
class Variable {
  public:
    Variable(const wchar_t* nom, const std::wstring& valeur);
    ~Variable();
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

  private:
    std::wstring nom_;
    std::optional<std::wstring> ancienne_;
};

// Opens `chemin` as another program would hold it: shared for reading only, so that the
// system refuses to delete, rename or replace it until the handle is closed.
HANDLE tenir_ouvert(const std::filesystem::path& chemin);

void ecrire(const std::filesystem::path& chemin, const std::string& contenu);
std::string lire(const std::filesystem::path& chemin);

// Runs this test program again as a second start of the application on `dossier`; its exit
// status (see seconde_instance).
int lancer_seconde_instance(const std::filesystem::path& dossier);

// A second start looking for the first: 0 when it finds none, 1 when it finds `pid`, 2 when
// it finds another number.
int seconde_instance(const char* dossier, long pid);

}  // namespace qova::test
