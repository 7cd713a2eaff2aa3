// windows.h must come first: wincred.h relies on its types.
#include <windows.h>

#include <wincred.h>

#include <filesystem>

#include "platform/secrets/secrets.h"
#include "platform/system/texte_large.h"

namespace qova::platform {
namespace {

// The path type serves only as a converter from UTF-16 to UTF-8. Its result is a char8_t string, a
// distinct type, hence the copy into a plain one.
std::string utf8(const std::wstring& texte) {
    const std::u8string u8 = std::filesystem::path(texte).u8string();
    return std::string(u8.begin(), u8.end());
}

// One generic credential per secret, named "<account>@<service>"; the value is kept as
// UTF-16 text, as the system's credential manager shows it.
std::wstring cible(const std::string& service, const std::string& compte) {
    return large(compte + "@" + service);
}

// Reads the thread's last error code itself, so it must come straight after the failed call:
// another system call in between could replace the code.
[[noreturn]] void echec(const char* operation) {
    throw ErreurTrousseau(std::string("Coffre système, ") + operation + " : erreur " +
                          std::to_string(::GetLastError()));
}

class TrousseauWindows : public Trousseau {
  public:
    Backend backend() override { return {"WinVault", std::nullopt}; }

    std::optional<std::string> lire(const std::string& service,
                                    const std::string& compte) override {
        PCREDENTIALW credential = nullptr;
        // On success the system allocates the credential, which CredFree must release; on failure
        // there is nothing to free.
        if (!::CredReadW(cible(service, compte).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
            // A secret that was never stored is an ordinary answer; other errors throw.
            if (::GetLastError() == ERROR_NOT_FOUND) return std::nullopt;
            echec("lecture");
        }
        // The blob carries a length in bytes and no terminator: 8 bytes give 4 wide characters.
        // The text is copied out before the credential is freed.
        const std::wstring valeur(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                                  credential->CredentialBlobSize / sizeof(wchar_t));
        ::CredFree(credential);
        return utf8(valeur);
    }

    void definir(const std::string& service, const std::string& compte,
                 const std::string& valeur) override {
        std::wstring nom_cible = cible(service, compte);
        std::wstring utilisateur = large(compte);
        std::wstring texte = large(valeur);
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        // The structure only borrows these pointers, so the three local strings must live until
        // CredWriteW returns.
        credential.TargetName = nom_cible.data();
        credential.UserName = utilisateur.data();
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(texte.data());
        // Counted in bytes without the terminator: "abc" gives 6, which lire divides back to 3.
        credential.CredentialBlobSize = static_cast<DWORD>(texte.size() * sizeof(wchar_t));
        credential.Persist = CRED_PERSIST_ENTERPRISE;
        // An existing credential with the same target and type is replaced.
        if (!::CredWriteW(&credential, 0)) echec("écriture");
    }

    void supprimer(const std::string& service, const std::string& compte) override {
        // Deleting an absent secret counts as done, so the call can be repeated.
        if (!::CredDeleteW(cible(service, compte).c_str(), CRED_TYPE_GENERIC, 0) &&
            ::GetLastError() != ERROR_NOT_FOUND)
            echec("suppression");
    }
};

}  // namespace

std::shared_ptr<Trousseau> trousseau_systeme() {
    return std::make_shared<TrousseauWindows>();
}

}  // namespace qova::platform
