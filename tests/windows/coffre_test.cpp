// API keys in the Credential Manager of the Windows being run.
#include <gtest/gtest.h>

// support.h brings windows.h, which wincred.h needs first.
#include "support.h"

#include <wincred.h>

#include "platform/secrets/secrets.h"

namespace {

using qova::platform::SERVICE;

TEST(Coffre, EcritRelitEtSupprimeUnSecretNonAscii) {
    auto trousseau = qova::platform::trousseau_systeme();
    EXPECT_EQ(trousseau->backend().type, "WinVault");
    // The non-ASCII characters take 2, 3 and 4 bytes in UTF-8, and the last needs a surrogate pair
    // in UTF-16, so a wrong conversion shows.
    const std::string valeur = "sk-clé-€-🔑";
    trousseau->definir(SERVICE, "test_cle", valeur);
    EXPECT_EQ(trousseau->lire(SERVICE, "test_cle"), valeur);

    // Stored as the system shows it: one generic credential named "<account>@<service>".
    PCREDENTIALW credential = nullptr;
    // Must stop the test on failure, since the pointer is dereferenced next.
    ASSERT_TRUE(::CredReadW(L"test_cle@qova-memo", CRED_TYPE_GENERIC, 0, &credential));
    // The blob comes with a size in bytes and no promised terminator, so the string is built from
    // its length in wchar_t.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                           credential->CredentialBlobSize / sizeof(wchar_t)),
              L"sk-cl\u00e9-\u20ac-\U0001F511");
    ::CredFree(credential);

    trousseau->definir(SERVICE, "test_cle", "remplacee");
    EXPECT_EQ(trousseau->lire(SERVICE, "test_cle"), "remplacee");
    trousseau->supprimer(SERVICE, "test_cle");
    EXPECT_EQ(trousseau->lire(SERVICE, "test_cle"), std::nullopt);
    EXPECT_NO_THROW(trousseau->supprimer(SERVICE, "test_cle"));
}

TEST(Coffre, LaPlateformeChoisitLeCoffreSystemeEtLitLAncienService) {
    qova::test::DossierTemporaire d;
    auto coffre = qova::platform::choisir_secret_store(d.chemin());
    EXPECT_EQ(coffre->nom(), "keyring");
    EXPECT_TRUE(coffre->sur());

    auto trousseau = qova::platform::trousseau_systeme();
    // Only the old service holds a value at first, so the read falls back to it; once a new value
    // is written, that one wins.
    trousseau->definir(qova::platform::ANCIEN_SERVICE, "openai", "ancienne");
    EXPECT_EQ(coffre->lire("openai"), "ancienne");
    coffre->ecrire("openai", "nouvelle");
    EXPECT_EQ(coffre->lire("openai"), "nouvelle");
    coffre->ecrire("openai", std::nullopt);
    // The fallback could find the old entry again, so it goes too; deleting one that is already
    // absent does not throw, as the test above checks.
    trousseau->supprimer(qova::platform::ANCIEN_SERVICE, "openai");
    EXPECT_EQ(coffre->lire("openai"), std::nullopt);
    // Nothing went to files.
    EXPECT_FALSE(std::filesystem::exists(d.chemin() / "secrets"));
}

}  // namespace
