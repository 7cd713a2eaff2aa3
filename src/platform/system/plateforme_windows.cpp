/*
 * Works out the per-user folders on Windows and keeps the logon start entry in the current user's
 * registry hive. The folder methods build on produit, while the migration starts from racine
 * because it needs the publisher folder that holds both product names. Registry access goes
 * through a scoped Cle object: a key that cannot be opened reads as "off" or "no value" in the
 * queries, but throws in the method that writes.
 */
#include "platform/system/windows.h"

#include <windows.h>

#include "platform/system/environnement.h"
#include "platform/system/identite.h"

namespace qova::platform {

namespace fs = std::filesystem;

namespace {

// Windows runs the command held by each value under this key when the user logs on.
const wchar_t* const CLE_RUN = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const CLE_PRODUIT = L"Software\\QOVA-TECH\\QOVA Zozo";
const wchar_t* const VALEUR_RUN = L"QOVA Zozo";
const wchar_t* const VALEUR_LANGUE = L"Langue";

std::wstring large(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

std::string utf8(const std::wstring& texte) {
    const std::u8string u8 = fs::path(texte).u8string();
    return std::string(u8.begin(), u8.end());
}

// Registry functions return their error code instead of setting GetLastError, so the caller must
// pass that code in.
[[noreturn]] void echec_registre(const char* quoi, LONG code) {
    throw std::system_error(static_cast<int>(code), std::system_category(),
                            std::string("registre : ") + quoi);
}

// Closes a registry key on every path out.
class Cle {
  public:
    Cle(const wchar_t* chemin, REGSAM acces) {
        code_ = ::RegOpenKeyExW(HKEY_CURRENT_USER, chemin, 0, acces, &cle_);
    }
    ~Cle() {
        if (code_ == ERROR_SUCCESS) ::RegCloseKey(cle_);
    }
    // A copy would hold the same handle and close it a second time.
    Cle(const Cle&) = delete;
    Cle& operator=(const Cle&) = delete;
    bool ouverte() const { return code_ == ERROR_SUCCESS; }
    LONG code() const { return code_; }
    HKEY get() const { return cle_; }

  private:
    HKEY cle_ = nullptr;
    LONG code_;
};

fs::path racine(const char* variable) {
    return _env_path(variable, dossier_personnel());
}

fs::path produit(const char* variable) {
    return racine(variable) / core::PUBLISHER_NAME / core::PRODUCT_NAME;
}

}  // namespace

fs::path PlateformeWindows::config_dir() const {
    return produit("APPDATA");
}
fs::path PlateformeWindows::data_dir() const {
    return config_dir() / "data";
}
fs::path PlateformeWindows::state_dir() const {
    return produit("LOCALAPPDATA") / "state";
}
fs::path PlateformeWindows::log_dir() const {
    return produit("LOCALAPPDATA") / "logs";
}

std::vector<std::string> PlateformeWindows::migrer_anciens_chemins() {
    std::vector<std::string> deplaces;
    for (const char* variable : {"APPDATA", "LOCALAPPDATA"}) {
        const fs::path editeur = racine(variable) / core::PUBLISHER_NAME;
        const fs::path ancien = editeur / ANCIEN_DOSSIER_PRODUIT;
        const fs::path nouveau = editeur / core::PRODUCT_NAME;
        std::error_code erreur;
        // An existing new folder wins: the old one is then left where it is, never merged. A
        // lookup error also skips this root, and the loop goes on with the other one.
        if (!fs::is_directory(ancien, erreur) || fs::exists(nouveau, erreur) || erreur) continue;
        fs::rename(ancien, nouveau, erreur);
        if (!erreur) deplaces.push_back(utf8(ancien.wstring()));
    }
    return deplaces;
}

bool PlateformeWindows::demarrage_auto_actif() const {
    Cle cle(CLE_RUN, KEY_READ);
    if (!cle.ouverte()) return false;
    // With no output buffers this tests only that the value exists; the command stored in it is
    // not compared.
    return ::RegQueryValueExW(cle.get(), VALEUR_RUN, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

void PlateformeWindows::activer_demarrage_auto(bool actif, const std::string& commande) {
    Cle cle(CLE_RUN, KEY_SET_VALUE);
    if (!cle.ouverte()) echec_registre("ouverture de la clé Run", cle.code());
    if (actif) {
        const std::wstring valeur = large(commande);
        // REG_SZ data is counted in bytes and includes the terminating null: "a.exe" gives (5 + 1)
        // * 2 = 12.
        const auto octets = static_cast<DWORD>((valeur.size() + 1) * sizeof(wchar_t));
        const LONG code = ::RegSetValueExW(cle.get(), VALEUR_RUN, 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(valeur.c_str()), octets);
        if (code != ERROR_SUCCESS) echec_registre("écriture de la valeur Run", code);
        return;
    }
    const LONG code = ::RegDeleteValueW(cle.get(), VALEUR_RUN);
    // A value that is already absent counts as success, so switching off twice does not throw.
    if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND)
        echec_registre("suppression de la valeur Run", code);
}

std::optional<std::string> PlateformeWindows::langue_installateur() const {
    Cle cle(CLE_PRODUIT, KEY_READ);
    if (!cle.ouverte()) return std::nullopt;
    DWORD type = 0;
    DWORD octets = 0;
    if (::RegQueryValueExW(cle.get(), VALEUR_LANGUE, nullptr, &type, nullptr, &octets) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // Stored text may lack its terminating null, hence one extra character. "French" stored with
    // its null takes 14 bytes, so the buffer gets 14 / 2 + 1 = 8 characters and wcsnlen later cuts
    // it to 6. If the value grows between the two calls, the second one fails and the result is
    // absent.
    std::wstring valeur(octets / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(cle.get(), VALEUR_LANGUE, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(valeur.data()), &octets) != ERROR_SUCCESS)
        return std::nullopt;
    valeur.resize(::wcsnlen(valeur.c_str(), valeur.size()));
    return code_langue_installateur(utf8(valeur));
}

std::unique_ptr<Plateforme> plateforme() {
    return std::make_unique<PlateformeWindows>();
}

}  // namespace qova::platform
