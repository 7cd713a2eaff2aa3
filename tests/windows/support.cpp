/*
 * Gives the Windows tests a temporary folder and environment variables that undo themselves when
 * they go out of scope, small file helpers, and a second start of the program. For that start,
 * lancer_seconde_instance runs this same executable with the folder and its own process number,
 * waits, and returns the exit code. In the child, seconde_instance looks for a running instance
 * through the lock and turns what it finds into that code.
 */
#include "support.h"

#include <process.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "app/verrou_instance.h"

namespace qova::test {
namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire() {
    std::random_device alea;
    chemin_ = fs::temp_directory_path() / ("qova-win-" + std::to_string(alea()));
    fs::create_directories(chemin_);
}

DossierTemporaire::~DossierTemporaire() {
    std::error_code ignore;
    fs::remove_all(chemin_, ignore);
}

Variable::Variable(const wchar_t* nom, const std::wstring& valeur) : nom_(nom) {
    // Copied before the change, which may invalidate the pointer; a variable that was absent
    // leaves ancienne_ empty and is removed again by the destructor.
    if (const wchar_t* avant = ::_wgetenv(nom)) ancienne_ = avant;
    ::_wputenv_s(nom, valeur.c_str());
}

Variable::~Variable() {
    ::_wputenv_s(nom_.c_str(), ancienne_ ? ancienne_->c_str() : L"");
}

HANDLE tenir_ouvert(const fs::path& chemin) {
    // Sharing reads but not deletion is what makes Windows refuse to delete or rename the file
    // until the handle closes.
    HANDLE h = ::CreateFileW(chemin.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW " + chemin.string());
    return h;
}

void ecrire(const fs::path& chemin, const std::string& contenu) {
    std::ofstream(chemin, std::ios::binary) << contenu;
}

std::string lire(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(flux), {}};
}

int lancer_seconde_instance(const fs::path& dossier) {
    wchar_t programme[MAX_PATH];
    ::GetModuleFileNameW(nullptr, programme, MAX_PATH);
    const std::wstring pid = std::to_wstring(::_getpid());
    // Arguments are joined into one command line: quote the ones that may hold spaces.
    const std::wstring cite_programme = L"\"" + std::wstring(programme) + L"\"";
    const std::wstring cite_dossier = L"\"" + dossier.wstring() + L"\"";
    return static_cast<int>(::_wspawnl(_P_WAIT, programme, cite_programme.c_str(), L"--instance",
                                       cite_dossier.c_str(), pid.c_str(), nullptr));
}

int seconde_instance(const char* dossier, long pid) {
    app::VerrouInstance verrou{fs::path(dossier)};
    const auto autre = verrou.instance_active();
    // 0 means no active instance, 1 the expected process and 2 a different one.
    if (!autre) return 0;
    return *autre == pid ? 1 : 2;
}

}  // namespace qova::test
